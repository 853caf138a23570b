import QtQuick
import QtQuick.Controls
import Ravo

// A round 48 button with one icon.
AbstractButton {
    id: button
    property string name
    property color color: Theme.onSurfaceVariant
    implicitWidth: 48
    implicitHeight: 48
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    contentItem: Icon {
        name: button.name
        color: button.color
    }
    background: Rectangle {
        radius: 24
        color: button.color
        opacity: button.pressed ? 0.12 : button.hovered ? 0.08 : 0
    }
}
