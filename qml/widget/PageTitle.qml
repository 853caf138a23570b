import QtQuick
import Ravo

// The large title under the top bar: one title style for every screen.
Text {
    height: 48
    x: 16
    font: Typography.headlineSmall
    color: Theme.onSurface
    verticalAlignment: Text.AlignTop
    elide: Text.ElideRight
}
