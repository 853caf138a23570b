import QtQuick
import Ravo

// Three dots rising and falling one after another: the wait indicator.
Item {
    id: wave
    property real size: 48
    property color color: Theme.secondary
    implicitWidth: size
    implicitHeight: size

    Row {
        anchors.centerIn: parent
        spacing: wave.size * 0.08
        Repeater {
            model: 3
            Rectangle {
                id: dot
                required property int index
                width: wave.size * 0.22
                height: width
                radius: width / 2
                color: wave.color
                SequentialAnimation on y {
                    loops: Animation.Infinite
                    running: wave.visible
                    PauseAnimation { duration: dot.index * 120 }
                    NumberAnimation { from: wave.size * 0.15; to: -wave.size * 0.15; duration: 300; easing.type: Easing.InOutSine }
                    NumberAnimation { from: -wave.size * 0.15; to: wave.size * 0.15; duration: 300; easing.type: Easing.InOutSine }
                    PauseAnimation { duration: (2 - dot.index) * 120 }
                }
            }
        }
    }
}
