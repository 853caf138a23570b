import QtQuick

// A soft shadow of an Image's picture, `radius` wide and `verticalOffset` down. It goes in
// the frame the image fills, under it, and follows the picture's painted area.
ShaderEffect {
    id: shadow
    property Image source
    property real radius: 4
    property real verticalOffset: 0
    property color color: "black"

    readonly property real pictureWidth: source ? source.paintedWidth : 0
    readonly property real pictureHeight: source ? source.paintedHeight : 0
    readonly property size blur: Qt.size(radius / Math.max(1, pictureWidth), radius / Math.max(1, pictureHeight))
    readonly property size inset: Qt.size(radius / Math.max(1, width), radius / Math.max(1, height))
    x: source ? source.x + (source.width - pictureWidth) / 2 - radius : 0
    y: source ? source.y + (source.height - pictureHeight) / 2 - radius + verticalOffset : 0
    width: pictureWidth + 2 * radius
    height: pictureHeight + 2 * radius
    fragmentShader: "qrc:/Ravo/shaders/shadow.frag.qsb"
}
