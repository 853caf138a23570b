import QtQuick
import QtQuick.Controls
import Ravo

// A choice among a few: the radio mark and its label, the whole row tappable.
Item {
    id: row
    property string text
    property bool checked: false
    signal tapped()

    width: parent ? parent.width : implicitWidth
    implicitHeight: 56

    Rectangle {
        anchors.fill: parent
        color: Theme.onSurface
        opacity: mouse.pressed ? 0.12 : mouse.containsMouse ? 0.06 : 0
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }
    KeyboardAction {
        name: row.text
        role: Accessible.RadioButton
        checkable: true
        checked: row.checked
        onTriggered: row.tapped()
    }
    RadioButton {
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        checkable: false
        checked: row.checked
        focusPolicy: Qt.NoFocus
        Accessible.ignored: true
        onClicked: row.tapped()
    }
    Text {
        x: 64
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        font: Typography.bodyLarge
        color: Theme.onSurface
    }
}
