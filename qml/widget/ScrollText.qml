import QtQuick
import Ravo.Core
import Ravo

// One line that scrolls to its end and back when it is longer than the space:
// 2 s pause, 5 s there, 2 s pause, 5 s back, while shown.
Item {
    id: scroll
    property alias text: label.text
    property alias font: label.font
    property alias color: label.color
    implicitHeight: label.implicitHeight
    clip: true

    readonly property real overflow: Math.max(0, label.implicitWidth - width)

    Text {
        id: label
        font: Typography.bodyMedium
        color: Theme.onSurface
        wrapMode: Text.NoWrap
    }

    SequentialAnimation {
        running: scroll.visible && scroll.overflow > 0
        loops: Animation.Infinite
        onRunningChanged: if (!running) label.x = 0
        PauseAnimation { duration: 2000 }
        NumberAnimation { target: label; property: "x"; from: 0; to: -scroll.overflow; duration: 5000 }
        PauseAnimation { duration: 2000 }
        NumberAnimation { target: label; property: "x"; from: -scroll.overflow; to: 0; duration: 5000 }
    }
}
