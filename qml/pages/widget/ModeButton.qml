import QtQuick
import QtQuick.Controls
import Ravo

// The proxy mode in words, leading to the settings screen.
Pressable {
    id: button
    implicitWidth: contentItem.implicitWidth + 32
    implicitHeight: 40

    background: Rectangle {
        radius: height / 2
        color: Theme.onSurface
        opacity: (button.pressed || button.visualFocus) ? 0.12 : button.hovered ? 0.05 : 0
    }
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        Row {
            anchors.centerIn: parent
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "settings"
                size: 18
                color: Theme.onSurfaceVariant
            }
            Text {
                objectName: "modeText"
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: Typography.labelLarge
                color: Theme.onSurfaceVariant
            }
        }
    }
}
