import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// "支付": the order's name and amount, its QR code (tap: full screen), how to pay, and the
// buttons that open the payment address or ask whether it is paid. The controller polls
// the order meanwhile; back asks before leaving.
AppPage {
    id: page
    title: "支付"
    required property PayController controller

    ColumnLayout {
        x: 24
        width: page.width - 48
        spacing: 12

        Text {
            objectName: "payName"
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.controller.name
            font: Typography.titleLarge
            color: Theme.onSurface
        }
        Text {
            objectName: "payAmount"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.controller.amount
            font: Typography.headlineSmall
            color: Theme.primary
        }

        // A desktop window is wide: the code keeps its side margins but stays scannable-sized.
        Item {
            id: codeBox
            readonly property real side: Math.max(0, Math.min(page.width - 128, 280))
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            implicitWidth: side
            implicitHeight: side
            QrCode {
                objectName: "payQrCode"
                anchors.fill: parent
                visible: page.controller.qrText !== ""
                text: page.controller.qrText
                // Dark modules on a light ground in either theme, as scanners want.
                color: Theme.dark ? Theme.onTertiary : Theme.tertiary
                background: Theme.dark ? Theme.onSurface : Theme.surface
                margin: 8
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.controller.showQrCode()
                }
            }
        }
        Text {
            objectName: "payInstruction"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.controller.instruction
            font: Typography.bodyLarge
            color: Theme.onSurfaceVariant
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.preferredWidth: Math.min(page.width - 48, 320)
            spacing: 12
            Button {
                objectName: "payAppButton"
                Layout.fillWidth: true
                visible: page.controller.paymentPage
                text: page.controller.appButtonText
                onClicked: page.controller.openPayment()
            }
            Button {
                objectName: "payBrowserButton"
                Layout.fillWidth: true
                filled: false
                text: "使用瀏覽器付款"
                onClicked: page.controller.openPayment()
            }
            Button {
                objectName: "paidButton"
                Layout.fillWidth: true
                Layout.bottomMargin: 24
                filled: false
                text: "已完成付款"
                onClicked: page.controller.checkPaid()
            }
        }
    }
}
