import QtQuick
import Ravo

// A small chip around a short text.
Item {
    property alias text: label.text
    implicitWidth: chip.width + 8
    implicitHeight: chip.height + 8

    Rectangle {
        id: chip
        x: 4
        y: 4
        width: label.implicitWidth + 8
        height: label.implicitHeight + 2
        radius: 4
        color: Theme.secondaryContainer
        Text {
            id: label
            anchors.centerIn: parent
            font: Typography.bodySmall
            color: Theme.onSecondaryContainer
        }
    }
}
