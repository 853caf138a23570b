import QtQuick
import QtQuick as QQ
import Ravo

// The pinned top bar every page shares (64): the way back, or the page's own leading
// control, the title in line only once the page's large title has scrolled under it, and
// the actions at the right; the bar takes a container tone while content lies under it.
Rectangle {
    id: bar
    property string title
    property real titleOpacity: 0
    property bool scrolled: false
    property Component leading
    property alias actions: actionRow.data

    height: 64
    color: bar.scrolled ? Theme.surfaceVariant : Theme.surface
    Behavior on color { ColorAnimation { duration: 150 } }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 4
        spacing: 4
        QQ.Loader {
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: bar.leading ? bar.leading : backButton
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: bar.title
            font: Typography.titleLarge
            color: Theme.onSurface
            opacity: bar.titleOpacity
        }
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
    }

    Component {
        id: backButton
        IconButton {
            name: "arrow_back"
            visible: Navigator.stack.length > 1
            onClicked: Navigator.back()
        }
    }
}
