import QtQuick
import QtQuick.Layouts
import Ravo

// One plan on sale: the name and length, the price (struck through when a coupon lowers
// it, with the lowered price and the "已減" tag below), what it includes, its labels and
// "立即購買". `card` is a PlanCardFace.
Rectangle {
    id: planCard
    property var card: ({})
    signal buy()

    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: Theme.surfaceVariant

    ColumnLayout {
        id: content
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        Text {
            Layout.fillWidth: true
            text: planCard.card.title || ""
            font: Typography.titleMedium
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        Text {
            objectName: "priceLine"
            text: planCard.card.priceLine || ""
            font.family: Typography.family
            font.pixelSize: planCard.card.discounted ? 14 : 22
            font.strikeout: planCard.card.discounted === true
            color: planCard.card.discounted ? Theme.alpha(Theme.onSurface, 0.38) : Theme.primary
        }
        Row {
            visible: planCard.card.discounted === true
            spacing: 8
            Text {
                objectName: "couponLine"
                anchors.verticalCenter: parent.verticalCenter
                text: planCard.card.couponLine || ""
                font: Typography.titleLarge
                color: Theme.primary
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: saved.implicitWidth + 12
                height: saved.implicitHeight + 4
                radius: 4
                color: Theme.error
                Text {
                    id: saved
                    objectName: "savedTag"
                    anchors.centerIn: parent
                    text: planCard.card.savedTag || ""
                    font: Typography.labelMedium
                    color: Theme.onError
                }
            }
        }
        Text {
            Layout.fillWidth: true
            text: planCard.card.description || ""
            font: Typography.bodyMedium
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
            lineHeight: 1.2
        }
        Flow {
            Layout.fillWidth: true
            visible: (planCard.card.labels || []).length > 0
            spacing: 6
            Repeater {
                model: planCard.card.labels || []
                Rectangle {
                    required property string modelData
                    width: chip.implicitWidth + 16
                    height: 24
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.outline
                    Text {
                        id: chip
                        anchors.centerIn: parent
                        text: parent.modelData
                        font: Typography.labelMedium
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }
        Button {
            objectName: "buyPlan"
            Layout.alignment: Qt.AlignRight
            compact: true
            text: "立即購買"
            onClicked: planCard.buy()
        }
    }
}
