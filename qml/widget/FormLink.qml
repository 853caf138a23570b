import QtQuick
import Ravo

// An underlined text that acts like a button; drawn in the disabled colour while it may
// not act.
Text {
    id: link
    property bool active: true
    signal clicked()

    font.pixelSize: Typography.bodyMedium.pixelSize
    font.family: Typography.bodyMedium.family
    font.underline: active
    // The brand green; the theme's lighter primary on a dark surface, where it would not read.
    color: !active ? Theme.alpha(Theme.onSurface, 0.38) : Theme.dark ? Theme.primary : "#22795A"

    MouseArea {
        anchors.fill: parent
        enabled: link.active
        cursorShape: link.active ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: link.clicked()
    }
}
