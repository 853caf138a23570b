import QtQuick
import QtQuick as QQ
import QtQuick.Controls
import QtQuick.Layouts
import Ravo

// A tabbed page: the pinned top bar with the actions, the large title, a scrollable
// centred tab bar and the views under it.
Item {
    id: page
    property RouteEntry route
    property string title
    property alias actions: actionRow.data
    property int initialIndex: 0
    property var tabs: []
    property list<Component> views
    property alias currentIndex: bar.currentIndex
    // A change of tab by the user (not the start at `initialIndex`).
    signal tabChanged(int index)
    // After a view is built or shown: the current view's scrolling area (its item when
    // that is a Flickable, such as a ListView), for pages that steer it.
    signal innerScroll(var flickable)

    function select(index) { bar.setCurrentIndex(index) }
    function currentView() {
        const loader = viewRepeater.itemAt(bar.currentIndex)
        return loader ? (loader as QQ.Loader).item : null
    }

    Rectangle { anchors.fill: parent; color: Theme.surface }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TopBar {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            actions: [Row { id: actionRow }]
        }
        PageTitle {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 48
            text: page.title
        }
        TabBar {
            id: bar
            objectName: "tabBar"
            // Centred while the tabs fit; as wide as the page, and flicked sideways, when not.
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(contentWidth + leftPadding + rightPadding, page.width)
            property bool started: false
            onCurrentIndexChanged: {
                if (!started)
                    return
                page.tabChanged(currentIndex)
                page.announceScroll()
            }
            Repeater {
                model: page.tabs
                TabButton {
                    required property string modelData
                    text: modelData
                    width: implicitWidth
                    font.family: Typography.family
                    font.pixelSize: 16
                }
            }
            // The buttons arrive from the Repeater: once all are there, the bar moves to
            // `initialIndex`, and only later moves count as changes.
            function start() {
                if (started || count === 0 || count < page.tabs.length)
                    return
                setCurrentIndex(Math.max(0, Math.min(page.initialIndex, count - 1)))
                started = true
                page.announceScroll()
            }
            onCountChanged: start()
            Component.onCompleted: start()
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: bar.currentIndex
            Repeater {
                id: viewRepeater
                model: page.views
                QQ.Loader {
                    required property int index
                    sourceComponent: page.views[index]
                    onLoaded: if (bar.started && index === bar.currentIndex) page.announceScroll()
                }
            }
        }
    }

    function announceScroll() {
        const view = currentView()
        if (view instanceof Flickable)
            innerScroll(view)
    }
}
