import QtQuick
import Ravo

// A wait that neither a tap outside nor back closes: the wave of dots and the text.
Item {
    id: dialog
    property RouteEntry route
    // What the loading dialog says (its options object).
    readonly property var model: route ? route.payload : null

    Rectangle {
        anchors.centerIn: parent
        width: Math.max(200, column.implicitWidth + 64)
        height: column.implicitHeight + 48
        radius: 28
        color: Theme.dark ? Qt.lighter(Theme.surface, 1.35) : Theme.surface

        MouseArea { anchors.fill: parent }

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 16
            WaveDots {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 32
                color: Theme.secondary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: dialog.model ? dialog.model.text : ""
                font: Typography.bodyLarge
                color: Theme.onSurface
            }
        }
    }
}
