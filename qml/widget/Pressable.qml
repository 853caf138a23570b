import QtQuick
import QtQuick.Controls
import Ravo

// The base of every pressable control: reached with Tab (a click does not take the focus
// from a field), pressed with Space or Enter, named to screen readers by its text, and
// ringed while the keyboard is on it.
AbstractButton {
    id: control
    // The corner radius of the shape the ring follows.
    property real ringRadius: height / 2

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: control.text
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    FocusRing {
        shapeRadius: control.ringRadius
        shown: control.visualFocus
    }
}
