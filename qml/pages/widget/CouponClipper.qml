import QtQuick
import QtQuick.Shapes
import Ravo

// The coupon's ticket outline: a rectangle with 5-pixel corners from which a circle of
// radius 10 is cut at the middle of each side.
Shape {
    id: clipper
    property color fill: Theme.surface
    property color stroke: Theme.outlineVariant
    antialiasing: true

    ShapePath {
        fillColor: clipper.fill
        strokeColor: clipper.stroke
        strokeWidth: 1
        PathSvg {
            readonly property real w: clipper.width
            readonly property real h: clipper.height
            readonly property real r: 5
            readonly property real c: 10
            readonly property real m: clipper.height / 2
            path: `M ${r},0 H ${w - r} A ${r} ${r} 0 0 1 ${w},${r} V ${m - c} A ${c} ${c} 0 0 0 ${w},${m + c}`
                  + ` V ${h - r} A ${r} ${r} 0 0 1 ${w - r},${h} H ${r} A ${r} ${r} 0 0 1 0,${h - r}`
                  + ` V ${m + c} A ${c} ${c} 0 0 0 0,${m - c} V ${r} A ${r} ${r} 0 0 1 ${r},0 Z`
        }
    }
}
