import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// The purchase sheet at the bottom: the coupon row (its choice opens the coupons that
// fit) and the amount to pay with "支付".
Item {
    id: sheet
    property RouteEntry route
    readonly property PurchaseSheet sheetModel: route ? route.payload as PurchaseSheet : null

    Rectangle {
        id: panel
        objectName: "purchaseSheet"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 600)
        height: rows.implicitHeight + 48
        radius: 25
        color: Theme.dark ? Qt.lighter(Theme.surface, 1.35) : Theme.surface

        // Square bottom corners under the rounded top ones.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
        // Taps inside the sheet do not reach the scrim.
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 32
            height: 4
            radius: 2
            color: Theme.outlineVariant
        }

        ColumnLayout {
            id: rows
            x: 24
            y: 32
            width: parent.width - 48
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: "優惠券："
                    font: Typography.bodyLarge
                    color: Theme.onSurface
                }
                Item { Layout.fillWidth: true }
                MouseArea {
                    objectName: "couponChoice"
                    implicitWidth: choice.implicitWidth
                    implicitHeight: 40
                    cursorShape: Qt.PointingHandCursor
                    onClicked: sheet.sheetModel.chooseCoupon()
                    Row {
                        id: choice
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "couponText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: sheet.sheetModel ? sheet.sheetModel.couponText : ""
                            font: Typography.bodyLarge
                            color: !sheet.sheetModel ? Theme.onSurface
                                   : sheet.sheetModel.couponTone === 1 ? Theme.error
                                   : sheet.sheetModel.couponTone === 2 ? Theme.alpha(Theme.onSurface, 0.38)
                                   : Theme.onSurface
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron_right"
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                Text {
                    objectName: "payText"
                    text: sheet.sheetModel ? sheet.sheetModel.payText : ""
                    font.family: Typography.family
                    font.pixelSize: 28
                    font.bold: true
                    color: Theme.error
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "pay"
                    fixedWidth: 140
                    text: "支付"
                    onClicked: sheet.sheetModel.pay()
                }
            }
        }
    }
}
