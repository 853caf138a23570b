import QtQuick
import Ravo
import QtQuick.Shapes

// A gauge's ring: a faint track and the share `value` (0 to 1) drawn clockwise from the top.
Item {
    id: ring
    property real value: 0
    property real stroke: 5
    property color color: Theme.primary
    property color trackColor: Theme.alpha(Theme.primary, 0.14)
    implicitWidth: 100
    implicitHeight: 100

    readonly property real radius: (Math.min(width, height) - stroke) / 2
    readonly property real shown: Math.max(0, Math.min(1, value))

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: ring.trackColor
            strokeWidth: ring.stroke
            fillColor: "transparent"
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: ring.shown > 0 ? ring.color : "transparent"
            strokeWidth: ring.stroke
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: -90
                sweepAngle: 360 * ring.shown
            }
        }
    }
}
