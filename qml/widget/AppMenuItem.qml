import QtQuick
import Ravo

// A menu row: icon, title, an arrow for in-app links, and an optional subtitle. With a
// url it opens it (or copies it when nothing can open it); otherwise it runs `tapped`.
Item {
    id: item
    property string icon
    property string title
    property string subtitle
    property string url
    property color color: Theme.onSurface
    signal tapped()
    // Any click, after the row did its part (a menu closes itself here).
    signal activated()

    width: parent ? parent.width : implicitWidth
    implicitHeight: subtitle.length > 0 ? 40 + subtitleText.implicitHeight : 40

    function activate() {
        if (item.url.length > 0)
            Ui.openLink(item.url)
        else
            item.tapped()
        item.activated()
    }

    Rectangle {
        anchors.fill: parent
        color: item.color
        opacity: (mouse.pressed || keys.activeFocus) ? 0.12 : mouse.containsMouse ? 0.06 : 0
    }
    KeyboardAction {
        id: keys
        name: item.title
        Accessible.description: item.subtitle
        onTriggered: item.activate()
    }
    Row {
        id: row
        height: 40
        x: 16
        spacing: 12
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: item.icon
            size: 24
            color: item.color
            visible: item.icon.length > 0
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.title
            font: Typography.labelLarge
            color: item.color
        }
    }
    Icon {
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 12
        name: "arrow_forward_ios"
        size: 16
        color: Theme.alpha(item.color, 0.5)
        visible: Ui.isRouteUrl(item.url)
    }
    Text {
        id: subtitleText
        visible: item.subtitle.length > 0
        x: 16 + 24 + 12
        y: 36
        width: parent.width - x - 16
        text: item.subtitle
        font: Typography.bodySmall
        color: Theme.alpha(item.color, 0.7)
        wrapMode: Text.Wrap
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: item.activate()
    }
}
