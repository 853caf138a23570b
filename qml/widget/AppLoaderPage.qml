import QtQuick
import Ravo

// A list page whose body is loaded: `loader(force)` returns the load (a LoadOperation),
// `builder` draws its value. The first load is forced when the route asks for it
// (argument "forceload"); the refresh button forces, the error view's retry does not.
AppPage {
    id: page
    property var loader
    property Component builder
    property bool refreshable: false
    property var operation: null
    readonly property bool loading: operation !== null && operation.status === 0

    trailingActions: [
        IconButton {
            objectName: "refresh"
            name: "refresh"
            visible: page.refreshable && !page.loading
            onClicked: page.load(true)
        }
    ]

    SliverLoader {
        objectName: "pageLoader"
        width: page.width
        // Below the app bar and the large title.
        viewHeight: Math.max(0, page.height - 64 - 48)
        operation: page.operation
        builder: page.builder
        onRetry: page.load(false)
    }

    function load(force) {
        page.operation = page.loader.call(page, force)
    }

    Component.onCompleted: load(Ui.routeArgument(page.route, "forceload") === true)
}
