import QtQuick
import QtQuick.Layouts
import Ravo

// One plan on sale: the name and length, the price (struck through when a coupon lowers
// it, with the lowered price and the "已減" tag below), what it includes, its labels and
// "立即購買". `card` is a PlanCardFace.
Rectangle {
    id: planCard
    objectName: "planCard"
    // A row of the shop's plan model.
    required property double planId
    required property string title
    required property string priceLine
    required property bool discounted
    required property string couponLine
    required property string savedTag
    required property string description
    required property list<string> labels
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
            text: planCard.title
            font: Typography.titleMedium
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        Text {
            objectName: "priceLine"
            text: planCard.priceLine
            font.family: Typography.family
            font.pixelSize: planCard.discounted ? 14 : 22
            font.strikeout: planCard.discounted
            color: planCard.discounted ? Theme.alpha(Theme.onSurface, 0.38) : Theme.primary
        }
        Row {
            visible: planCard.discounted
            spacing: 8
            Text {
                objectName: "couponLine"
                anchors.verticalCenter: parent.verticalCenter
                text: planCard.couponLine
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
                    text: planCard.savedTag
                    font: Typography.labelMedium
                    color: Theme.onError
                }
            }
        }
        Text {
            Layout.fillWidth: true
            text: planCard.description
            font: Typography.bodyMedium
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
            lineHeight: 1.2
        }
        Flow {
            Layout.fillWidth: true
            visible: planCard.labels.length > 0
            spacing: 6
            Repeater {
                model: planCard.labels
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
