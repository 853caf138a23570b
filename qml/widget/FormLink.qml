import QtQuick
import Ravo

// An underlined text that acts like a button; drawn in the disabled colour while it may
// not act.
Pressable {
    id: link
    property bool active: true

    enabled: link.active
    ringRadius: 4
    Accessible.role: Accessible.Link
    implicitWidth: contentItem.implicitWidth
    implicitHeight: contentItem.implicitHeight
    contentItem: Text {
        text: link.text
        font.pixelSize: Typography.bodyMedium.pixelSize
        font.family: Typography.bodyMedium.family
        font.underline: link.active
        // The brand green; the theme's lighter primary on a dark surface, where it would not read.
        color: !link.active ? Theme.alpha(Theme.onSurface, 0.38) : Theme.dark ? Theme.primary : "#22795A"
    }
    background: null
    HoverHandler { cursorShape: link.active ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
