import QtQuick
import QtQuick.Layouts
import Ravo

// The app's button: filled (primary, no elevation) or outlined. Unless compact it is at
// least 48 high and shares the width of its row with its siblings; disabled while it has
// nothing to do (enabled: false).
Pressable {
    id: button
    property bool filled: true
    property bool compact: false
    property real fixedWidth: -1

    implicitHeight: compact ? 36 : 48
    implicitWidth: fixedWidth > 0 ? fixedWidth : contentItem.implicitWidth + (compact ? 24 : 48)
    Layout.fillWidth: !compact && fixedWidth < 0
    Layout.preferredWidth: fixedWidth > 0 ? fixedWidth : -1
    Layout.minimumHeight: compact ? 0 : 48
    focusPolicy: Qt.StrongFocus

    contentItem: Text {
        text: button.text
        font: Typography.labelLarge
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: !button.enabled ? Theme.alpha(Theme.onSurface, 0.38) : button.filled ? Theme.onPrimary : Theme.primary
    }
    background: Rectangle {
        radius: height / 2
        color: !button.enabled ? (button.filled ? Theme.alpha(Theme.onSurface, 0.12) : "transparent")
                               : button.filled ? Theme.primary : "transparent"
        border.width: button.filled ? 0 : 1
        border.color: button.enabled ? Theme.outline : Theme.alpha(Theme.onSurface, 0.12)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.filled ? Theme.onPrimary : Theme.primary
            opacity: !button.enabled ? 0 : (button.pressed || button.visualFocus) ? 0.12 : button.hovered ? 0.08 : 0
        }
    }
}
