import QtQuick

// A soft glow around the rounded rectangle this item covers: the rectangle blurred by
// `glowRadius` (it fades out about five radii away). The glow is drawn in a frame sized for
// `maxGlowRadius`, so that an animated radius does not resize it.
Item {
    id: glow
    property real glowRadius: 4
    property real maxGlowRadius: glowRadius
    // How far out, as a fraction of the radius, the glow stays at full strength.
    property real spread: 0
    property real cornerRadius: 0
    property color color: "white"

    ShaderEffect {
        readonly property real margin: 5 * Math.max(glow.maxGlowRadius, glow.glowRadius)
        readonly property size size: Qt.size(width, height)
        readonly property color color: glow.color
        readonly property real cornerRadius: glow.cornerRadius
        readonly property real glowRadius: glow.glowRadius
        readonly property real spread: glow.spread
        x: -margin
        y: -margin
        width: glow.width + 2 * margin
        height: glow.height + 2 * margin
        fragmentShader: "qrc:/Ravo/shaders/glow.frag.qsb"
    }
}
