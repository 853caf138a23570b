import QtQuick
import Ravo

// A Material icon by its ligature name ("menu", "chevron_right", ...).
Text {
    property string name
    property real size: 24
    text: name
    color: Theme.onSurface
    font.family: Typography.iconFamily
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
