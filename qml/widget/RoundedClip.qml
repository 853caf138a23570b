import QtQuick

// `source` (an Image, or an item with a layer) cut to this item's rectangle with corners
// of `radius`.
ShaderEffect {
    property Item source
    property real radius
    readonly property size size: Qt.size(width, height)
    fragmentShader: "qrc:/Ravo/shaders/rounded_clip.frag.qsb"
}
