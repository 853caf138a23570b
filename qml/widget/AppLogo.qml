import QtQuick
import Ravo
import Qt5Compat.GraphicalEffects

// The logo: a disc of `background` with the mark tinted `foreground`.
Rectangle {
    id: logo
    property real size: 48
    property color background: Theme.primary
    property color foreground: Theme.onPrimary
    width: size
    height: size
    radius: size / 2
    color: background

    Image {
        id: mark
        anchors.fill: parent
        source: "qrc:/Ravo/assets/images/logo.png"
        sourceSize.width: logo.size * 2
        sourceSize.height: logo.size * 2
        smooth: true
        mipmap: true
        visible: false
    }
    ColorOverlay {
        anchors.fill: mark
        source: mark
        color: logo.foreground
    }
}
