import QtQuick
import QtQuick as QQ
import QtQuick.Controls
import Ravo

// A page with a pinned medium app bar (64 toolbar, the title line scrolls under it) over
// one scrolling body that always scrolls.
Item {
    id: page
    property RouteEntry route
    property string title
    // Items placed at the right of the toolbar, and after them the page kind's own.
    property alias actions: userActions.data
    property alias trailingActions: trailing.data
    property Component leading
    default property alias body: bodyColumn.data
    property alias flickable: flick
    property alias floatingButton: fab.data
    // Room the message bar leaves under itself for the floating button.
    readonly property real messageInset: fab.visible && fab.children.length > 0 ? fab.height + 16 : 0

    Rectangle { anchors.fill: parent; color: Theme.surface }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.topMargin: 64
        contentHeight: Math.max(height + 1, largeTitle.height + bodyColumn.height)
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Text {
            id: largeTitle
            height: 48
            x: 16
            text: page.title
            font: Typography.headlineSmall
            color: Theme.onSurface
            verticalAlignment: Text.AlignTop
        }
        Column {
            id: bodyColumn
            y: largeTitle.height
            width: flick.width
        }
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 64
        color: flick.contentY > 4 ? Theme.surfaceVariant : Theme.surface
        Behavior on color { ColorAnimation { duration: 150 } }

        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 4
            spacing: 4
            QQ.Loader {
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: page.leading ? page.leading : backButton
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: page.title
                font: Typography.titleLarge
                color: Theme.onSurface
                opacity: Math.min(1, flick.contentY / 40)
            }
        }
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            Row { id: userActions }
            Row { id: trailing }
        }
    }

    Item {
        id: fab
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: childrenRect.width
        height: childrenRect.height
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
