import QtQuick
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

        PageTitle {
            id: largeTitle
            width: flick.width - 32
            text: page.title
        }
        Column {
            id: bodyColumn
            y: largeTitle.height
            width: flick.width
        }
    }

    TopBar {
        width: parent.width
        title: page.title
        leading: page.leading
        titleOpacity: Math.min(1, flick.contentY / 40)
        scrolled: flick.contentY > 4
        actions: [
            Row { id: userActions },
            Row { id: trailing }
        ]
    }

    Item {
        id: fab
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: childrenRect.width
        height: childrenRect.height
    }
}
