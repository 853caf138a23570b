import QtQuick
import QtQuick.Shapes
import Ravo

// The busy indicator of the network test and the diagnosis: three round-ended arcs turning
// together. One cycle (1.5 s): the turn grows to 240° while the arcs shrink from 105° to 5°,
// then to 360° while they grow back. Cleared, `animating` lets the cycle run to its end.
Item {
    id: circle
    property real size: 180
    property real strokeWidth: 5
    property color color: Theme.secondary
    property bool animating: false
    // Position in the cycle, 0 to 1.
    property real progress: 0

    readonly property real turn: progress <= 0.5 ? 480 * progress : 240 + 240 * (progress - 0.5)
    readonly property real sweep: progress <= 0.5 ? 105 - 100 * Math.min(1, progress / 0.4)
                                                  : 5 + 100 * Math.min(1, (progress - 0.5) / 0.4)
    readonly property bool cycling: cycle.running

    implicitWidth: size
    implicitHeight: size

    NumberAnimation {
        id: cycle
        target: circle
        property: "progress"
        from: 0
        to: 1
        duration: 1500
        onFinished: {
            if (circle.animating)
                start()
        }
    }
    onAnimatingChanged: {
        if (animating && !cycle.running)
            cycle.start()
    }
    Component.onCompleted: {
        if (animating)
            cycle.start()
    }

    Shape {
        id: arcs
        anchors.fill: parent
        rotation: circle.turn
        layer.enabled: true
        layer.samples: 4
        Arc { start: 210 }
        Arc { start: 90 }
        Arc { start: -30 }
    }

    component Arc: ShapePath {
        id: arc
        property real start
        strokeColor: circle.color
        strokeWidth: circle.strokeWidth
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        PathAngleArc {
            // Padding of 4 % of the size on every side; half a stroke keeps the ends inside.
            readonly property real radius: circle.size * 0.46 - circle.strokeWidth / 2
            centerX: circle.width / 2
            centerY: circle.height / 2
            radiusX: radius
            radiusY: radius
            startAngle: arc.start
            sweepAngle: circle.sweep
        }
    }
}
