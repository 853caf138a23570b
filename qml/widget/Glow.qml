import QtQuick

// A soft glow around the rounded rectangle this item covers: the rectangle blurred by a radius
// (it fades out about five radii away), breathing from `glowRadius` to `maxGlowRadius` as
// `breath` goes from 0 to 1. Each of the two glows is drawn once into a texture of its own, and
// again only when its colour or size changes; a breath only fades one into the other, so a frame
// of it costs two textured squares instead of the blur. Both share one frame, sized for
// `maxGlowRadius`.
Item {
    id: glow
    property real glowRadius: 4
    property real maxGlowRadius: glowRadius
    property real breath: 0
    // How far out, as a fraction of the radius, the glow stays at full strength.
    property real spread: 0
    property real cornerRadius: 0
    property color color: "white"

    readonly property real margin: 5 * Math.max(glow.maxGlowRadius, glow.glowRadius)

    component Halo: ShaderEffect {
        property real glowRadius
        readonly property real margin: glow.margin
        readonly property size size: Qt.size(width, height)
        readonly property color color: glow.color
        readonly property real cornerRadius: glow.cornerRadius
        readonly property real spread: glow.spread
        x: -margin
        y: -margin
        width: glow.width + 2 * margin
        height: glow.height + 2 * margin
        visible: opacity > 0
        layer.enabled: true
        fragmentShader: "qrc:/Ravo/shaders/glow.frag.qsb"
    }

    Halo {
        glowRadius: glow.glowRadius
        opacity: 1 - glow.breath
    }
    Halo {
        glowRadius: glow.maxGlowRadius
        opacity: glow.breath
    }
}
