import QtQuick
import QtQuick.Controls
import Ravo

// The floating message: 400 wide and centred when the window is wider than 450, else
// the window's width; one at a time. It rises above what the shown page keeps at its
// bottom (a floating button, the mode button).
Item {
    id: area
    property real bottomInset: 0

    Rectangle {
        id: bar
        readonly property bool wide: area.width > 450
        width: wide ? 400 : area.width - 16
        x: (area.width - width) / 2
        y: Messenger.visible ? area.height - height - 16 - area.bottomInset : area.height + 8
        height: Math.max(48, row.implicitHeight + 16)
        radius: 4
        color: Theme.inverseSurface
        visible: y < area.height
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            width: parent.width - 24
            spacing: 8

            Text {
                id: message
                width: parent.width - (action.visible ? action.width + parent.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: Messenger.text
                color: Theme.onInverseSurface
                font: Typography.bodyMedium
                wrapMode: Text.Wrap
            }
            AbstractButton {
                id: action
                visible: Messenger.actionLabel.length > 0
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: contentItem.implicitWidth + 16
                implicitHeight: 36
                onClicked: Messenger.triggerAction()
                contentItem: Text {
                    text: Messenger.actionLabel
                    color: Theme.inversePrimary
                    font: Typography.labelLarge
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 18
                    color: Theme.inversePrimary
                    opacity: action.hovered ? 0.12 : 0
                }
            }
        }
    }
}
