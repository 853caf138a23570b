import QtQuick
import Ravo
import QtQuick.Shapes

// Two arcs turning in opposite directions around the connect button while it works.
// Each 2 s cycle eases out; the outer arc starts at 2π·t, the inner at 2π − 4π·t, each
// 5π/4 long. Switching on fades in over 500 ms and switching off fades out; a cycle that
// was almost done when switched on again starts over, otherwise it goes on.
Item {
    id: spinner
    property bool running: false
    property real outerRadius: 92
    property real innerRadius: 76
    property real stroke: 4
    property color color: Theme.primary
    readonly property int cycle: 2000
    // Linear time of the current cycle, 0 to 1.
    property real progress: 0
    // The eased time the arcs are drawn at (ease-out).
    readonly property real t: 1 - Math.pow(1 - progress, 3)
    readonly property real sweep: 225 // 5π/4

    implicitWidth: 2 * (outerRadius + stroke)
    implicitHeight: implicitWidth
    opacity: running ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 500 } }

    onRunningChanged: {
        if (!running)
            return
        if (progress > 0.985)
            progress = 0
        turn.from = progress
        turn.duration = spinner.cycle * (1 - progress)
        turn.restart()
    }

    NumberAnimation {
        id: turn
        target: spinner
        property: "progress"
        to: 1
        onFinished: {
            spinner.progress = 0
            if (spinner.running) {
                turn.from = 0
                turn.duration = spinner.cycle
                turn.restart()
            }
        }
    }

    Shape {
        anchors.centerIn: parent
        width: 2 * (spinner.outerRadius + spinner.stroke)
        height: width
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: spinner.color
            strokeWidth: spinner.stroke
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.outerRadius + spinner.stroke
                centerY: centerX
                radiusX: spinner.outerRadius
                radiusY: spinner.outerRadius
                startAngle: 360 * spinner.t
                sweepAngle: spinner.sweep
            }
        }
        ShapePath {
            strokeColor: spinner.color
            strokeWidth: spinner.stroke
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.outerRadius + spinner.stroke
                centerY: centerX
                radiusX: spinner.innerRadius
                radiusY: spinner.innerRadius
                startAngle: 360 - 720 * spinner.t
                sweepAngle: spinner.sweep
            }
        }
    }
}
