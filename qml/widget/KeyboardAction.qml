import QtQuick
import Ravo

// The keyboard and screen-reader side of an item that taps by pointer handlers: it fills its
// parent, is reached with Tab, acts on Space or Enter, carries the accessible name and role,
// and rings the parent while it has the focus. It takes no pointer input.
Item {
    id: action
    property string name
    property int role: Accessible.Button
    property bool checkable: false
    property bool checked: false
    property real ringRadius: 0
    signal triggered()

    anchors.fill: parent
    activeFocusOnTab: action.enabled && action.visible
    Accessible.role: action.role
    Accessible.name: action.name
    Accessible.focusable: true
    Accessible.focused: action.activeFocus
    Accessible.checkable: action.checkable
    Accessible.checked: action.checked
    Accessible.onPressAction: action.triggered()
    Accessible.onToggleAction: action.triggered()
    Keys.onSpacePressed: action.triggered()
    Keys.onReturnPressed: action.triggered()
    Keys.onEnterPressed: action.triggered()

    FocusRing {
        shapeRadius: action.ringRadius
        shown: action.activeFocus
    }
}
