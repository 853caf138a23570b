import QtQuick
import Ravo

// One line that scrolls to its end and back when it is longer than the space:
// 2 s pause, 5 s there, 2 s pause, 5 s back, while shown. It takes no pointer input, so
// taps reach what lies under it.
Item {
    id: scroll
    property alias text: label.text
    property alias font: label.font
    property alias color: label.color
    property int pauseDuration: 2000
    property int travelDuration: 5000
    readonly property real offset: label.x
    readonly property real overflow: Math.max(0, label.implicitWidth - width)
    readonly property bool running: marquee.running

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    clip: true

    Text {
        id: label
        height: parent.height
        font: Typography.bodyMedium
        color: Theme.onSurface
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
    }

    // Starts a frame after the text is laid out, and again from the start whenever the
    // text or the space changes, so the travel always ends exactly at the text's end.
    Timer {
        id: settle
        interval: 0
        onTriggered: {
            marquee.stop()
            label.x = 0
            if (scroll.visible && scroll.overflow > 0)
                marquee.start()
        }
    }
    onOverflowChanged: settle.restart()
    onVisibleChanged: settle.restart()
    Component.onCompleted: settle.restart()

    SequentialAnimation {
        id: marquee
        loops: Animation.Infinite
        PauseAnimation { duration: scroll.pauseDuration }
        NumberAnimation { target: label; property: "x"; from: 0; to: -scroll.overflow; duration: scroll.travelDuration }
        PauseAnimation { duration: scroll.pauseDuration }
        NumberAnimation { target: label; property: "x"; from: -scroll.overflow; to: 0; duration: scroll.travelDuration }
    }
}
