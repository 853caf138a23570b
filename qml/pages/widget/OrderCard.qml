import QtQuick
import QtQuick.Layouts
import Ravo

// One order: its name and, at the right, "去支付" while it waits for payment or else its
// state in a faint colour; under them the amount and when it was made.
Rectangle {
    id: card
    objectName: "orderCard"
    property string name
    property string amount
    property string createdAt
    property string stateText
    property bool payable: false
    signal pay()

    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: "transparent"
    border.width: 1
    border.color: Theme.outlineVariant

    ColumnLayout {
        id: content
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.minimumHeight: 36
            Text {
                objectName: "orderName"
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: card.name
                font: Typography.titleMedium
                color: Theme.onSurface
            }
            Button {
                objectName: "payOrder"
                visible: card.payable
                compact: true
                text: "去支付"
                onClicked: card.pay()
            }
            Text {
                objectName: "orderState"
                visible: !card.payable
                text: card.stateText
                font: Typography.bodyMedium
                color: Theme.alpha(Theme.onSurface, 0.38)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "orderAmount"
                Layout.fillWidth: true
                text: card.amount
                font: Typography.bodyLarge
                color: Theme.primary
            }
            Text {
                objectName: "orderCreatedAt"
                text: card.createdAt
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
    }
}
