import QtQuick
import QtQuick as QQ
import QtQuick.Controls
import QtQuick.Layouts
import Ravo

// A loaded page with tabs: `loader(force)` gives the load (a LoadOperation), `views` the
// tab views. A view with a `value` property receives the load's value; views start a new
// load with `update()` (forced unless told otherwise).
Item {
    id: page
    property RouteEntry route
    property string title
    property var tabs: []
    property var loader
    property list<Component> views
    property alias floatingButton: fab.data
    // Room the message bar leaves under itself for the floating button.
    readonly property real messageInset: fab.visible && fab.children.length > 0 ? fab.height + 16 : 0
    property var operation: null
    readonly property bool loading: operation !== null && operation.status === 0
    // The chosen tab, kept across reloads.
    property int currentIndex: 0

    function update(force) {
        page.operation = page.loader.call(page, force === undefined ? true : force)
    }

    Rectangle { anchors.fill: parent; color: Theme.surface }

    TopBar {
        id: bar
        width: parent.width
        actions: [
            IconButton {
                objectName: "refresh"
                name: "refresh"
                visible: !page.loading
                onClicked: page.update(true)
            }
        ]
    }
    PageTitle {
        id: heading
        y: bar.height
        width: parent.width - 32
        text: page.title
    }
    readonly property real headerHeight: bar.height + heading.height

    Loader {
        objectName: "pageLoader"
        y: page.headerHeight
        width: parent.width
        height: parent.height - page.headerHeight
        viewHeight: height
        operation: page.operation
        initialData: false
        onRetry: page.update(true)
        builder: Component {
            ColumnLayout {
                id: body
                property var value
                // A layout works out its own implicit height from its children (the views
                // have none): the body takes the page's height under the bar explicitly.
                implicitHeight: page.height - page.headerHeight
                height: page.height - page.headerHeight
                spacing: 0
                TabBar {
                    id: tabs
                    objectName: "tabBar"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    background: Rectangle { color: "transparent" }
                    Repeater {
                        model: page.tabs
                        // The selected tab is underlined by the bar, as on every tabbed screen.
                        TabButton {
                            required property string modelData
                            text: modelData
                            font.family: Typography.family
                            font.pixelSize: 16
                        }
                    }
                    // Back on the tab chosen before the reload, once the buttons are there.
                    property bool started: false
                    function start() {
                        if (started || count === 0 || count < page.tabs.length)
                            return
                        setCurrentIndex(Math.max(0, Math.min(page.currentIndex, count - 1)))
                        started = true
                    }
                    onCurrentIndexChanged: if (started) page.currentIndex = currentIndex
                    onCountChanged: start()
                    Component.onCompleted: start()
                }
                StackLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: tabs.currentIndex
                    Repeater {
                        model: page.views
                        QQ.Loader {
                            required property int index
                            sourceComponent: page.views[index]
                            onLoaded: if ("value" in item) item.value = Qt.binding(() => body.value)
                        }
                    }
                }
            }
        }
    }

    Item {
        id: fab
        visible: !page.loading
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: childrenRect.width
        height: childrenRect.height
    }

    Component.onCompleted: update(false)
}
