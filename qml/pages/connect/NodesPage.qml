import QtQuick
import QtQuick as QQ
import Ravo
import Ravo.Controllers

// The nodes screen (/nodes): a tab per node group, the selected node marked and brought
// to the middle of its list; a tap takes the node (when the plan allows it) and returns.
Item {
    id: page
    property RouteEntry route
    required property NodesController controller
    readonly property var tabNames: controller?.tabNames ?? []

    QQ.Loader {
        anchors.fill: parent
        sourceComponent: page.tabNames.length > 0 ? tabbed : waiting
    }

    // One view component per group, each bound to its group and tab.
    Instantiator {
        id: groupViews
        model: page.controller?.groups ?? []
        delegate: Component {
            Component {
                NodeList {
                    group: modelData
                }
            }
        }
    }

    function viewsOf(count) {
        const views = []
        for (let i = 0; i < count; ++i)
            views.push(groupViews.objectAt(i))
        return views
    }

    Component {
        id: tabbed
        TabPage {
            objectName: "nodeTabs"
            route: page.route
            title: "線路"
            tabs: page.tabNames
            initialIndex: page.controller?.initialTab ?? 0
            views: page.viewsOf(groupViews.count)
            actions: [
                IconButton {
                    objectName: "refresh"
                    name: "refresh"
                    onClicked: page.controller.updateNodes()
                }
            ]
            onTabChanged: (index) => {
                if (index >= 0 && index < page.tabNames.length)
                    page.controller.groupName = page.tabNames[index]
            }
        }
    }

    Component {
        id: waiting
        AppPage {
            route: page.route
            title: "線路"
            actions: [
                IconButton {
                    objectName: "refresh"
                    name: "refresh"
                    visible: !(page.controller?.loading ?? true)
                    onClicked: page.controller.updateNodes()
                }
            ]
            Loader {
                id: nodesLoad
                width: parent.width
                viewHeight: Math.max(320, page.height - 64 - 48)
                operation: page.controller?.operation ?? null
                onRetry: page.controller.updateNodes()
                // Loaded without groups.
                builder: Component {
                    Item {
                        property var value
                        implicitHeight: nodesLoad.viewHeight
                        EmptyView {
                            objectName: "emptyView"
                            anchors.centerIn: parent
                            what: "線路"
                        }
                    }
                }
            }
        }
    }

    component NodeList: ListView {
        id: list
        property NodeListModel group
        clip: true
        model: group
        delegate: Component {
            NodeTile {
                width: list.width
                onTapped: page.controller.tapNode(nodeId)
            }
        }

        // Once laid out, the selected node's own tab brings it to the middle of the view.
        property bool placed: false
        function place() {
            if (placed || height <= 0)
                return
            placed = true
            if (!group || group.name !== page.controller.groupName)
                return
            const row = page.controller.selectedRow()
            // Centred, or as close as the list's ends allow.
            if (row >= 0)
                positionViewAtIndex(row, ListView.Center)
        }
        Timer {
            id: placeSoon
            interval: 0
            onTriggered: list.place()
        }
        onHeightChanged: placeSoon.restart()
        Component.onCompleted: placeSoon.restart()
    }
}
