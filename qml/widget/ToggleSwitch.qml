import QtQuick
import Ravo

// A Material 3 switch, drawn by hand (Qt 6.4's Material style draws the Material 2 one):
// a 52×32 track, outlined with a small handle when off, filled in the primary colour with a
// large handle carrying a check mark when on. It shows a state; its row takes the taps.
Item {
    id: control
    property bool checked: false

    implicitWidth: 52
    implicitHeight: 32
    opacity: enabled ? 1 : 0.38

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.checked ? Theme.primary : Theme.surfaceVariant
        border.width: control.checked ? 0 : 2
        border.color: Theme.outline
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    Rectangle {
        id: handle
        property real diameter: control.checked ? 24 : 16
        width: diameter
        height: diameter
        radius: diameter / 2
        anchors.verticalCenter: parent.verticalCenter
        x: control.checked ? control.width - 4 - diameter : (control.height - diameter) / 2
        color: control.checked ? Theme.onPrimary : Theme.outline
        Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on diameter { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

        Icon {
            anchors.centerIn: parent
            visible: control.checked
            name: "check"
            size: 16
            color: Theme.onPrimaryContainer
        }
    }
}
