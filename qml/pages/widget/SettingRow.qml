import QtQuick
import QtQuick.Controls
import Ravo

// One setting: a title, an optional subtitle and at the right a switch, a text or an arrow.
// A tap anywhere on the row, switch included, is one `tapped`; a disabled row is greyed
// and does nothing.
Item {
    id: row
    property string title
    property string subtitle
    property bool hasSwitch: false
    property bool checked: false
    property string trailingText
    property color trailingColor: Theme.onSurfaceVariant
    property bool arrow: false
    signal tapped()

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(56, texts.implicitHeight + 20)
    opacity: enabled ? 1 : 0.38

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
    // The row is one control: a switch row reads as a check box with its state.
    KeyboardAction {
        name: row.title
        role: row.hasSwitch ? Accessible.CheckBox : Accessible.Button
        checkable: row.hasSwitch
        checked: row.checked
        enabled: row.enabled
        onTriggered: row.tapped()
    }
    Column {
        id: texts
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: trailing.x - x - 16
        spacing: 2
        Text {
            width: parent.width
            text: row.title
            font: Typography.bodyLarge
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: row.subtitle.length > 0
            text: row.subtitle
            font: Typography.bodyMedium
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            objectName: "trailingText"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.trailingText.length > 0
            text: row.trailingText
            font: Typography.bodyLarge
            color: row.trailingColor
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.arrow
            name: "chevron_right"
            size: 24
            color: Theme.onSurfaceVariant
        }
        Switch {
            objectName: "switch"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.hasSwitch
            enabled: row.enabled
            // The row's action decides; the switch only shows the outcome.
            checkable: false
            checked: row.checked
            focusPolicy: Qt.NoFocus
            Accessible.ignored: true
            onClicked: row.tapped()
        }
    }
}
