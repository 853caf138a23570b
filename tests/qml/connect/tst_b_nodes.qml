import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test

// The nodes screen over the emulator's node list (and lists of our own for the cases the
// emulator does not have), with live latency figures from its probe responders.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    TestCase {
        name: "Nodes"
        when: windowShown

        function find(name) {
            return findChild(root.item, name)
        }
        function all(item, name, found) {
            found = found || []
            if (!item)
                return found
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                all(item.children[i], name, found)
            return found
        }
        function tiles() {
            return all(root.item, "nodeTile")
        }
        function tileOf(id) {
            return tiles().find(t => t.nodeId === id && t.visible)
        }
        function openNodes() {
            Navigator.go("/nodes")
            tryVerify(() => Navigator.currentName === "/nodes", 5000)
        }
        function closeNodes() {
            if (Navigator.currentName === "/nodes")
                Navigator.back()
        }
        function node(id, type, extra) {
            return Object.assign({id: id, type: type, name: "線路 " + id, region: "hk", nodeId: id,
                                  address: "127.0.0.1", port: 0, features: "", "new": 0, planType: 0}, extra || {})
        }

        // The home frame's first load may offer the account's new coupons in a dialog.
        function closeFirstDialog() {
            for (let i = 0; i < 40; ++i) {
                wait(100)
                const stack = Navigator.stack
                if (stack.length > 0 && stack[stack.length - 1].kind !== RouteEntry.Page) {
                    Navigator.back()
                    return
                }
            }
        }

        function initTestCase() {
            // The start-up screen first chooses its next screen; signing in comes after.
            tryVerify(() => Navigator.currentName !== "/startup", 10000)
            verify(Harness.signIn("10000001"))
            verify(Harness.setPlan({type: 2, days: 30, data_quota_gb: 300, data_used_gb: 1}))
            closeFirstDialog()
        }
        function cleanup() {
            closeNodes()
            Harness.dropNodeList()
            Harness.clearFaults()
            Harness.disconnect()
        }

        function test_a_tabsPerGroupWithTheCurrentNodeSelected() {
            verify(Harness.useNode(6))
            openNodes()
            const tabs = find("nodeTabs")
            tryVerify(() => tabs !== null && find("nodeTabs") !== null, 10000)
            compare(find("nodeTabs").tabs, ["亞洲", "歐美", "試用"])
            compare(find("nodeTabs").currentIndex, 1, "the current node's group")
            tryVerify(() => tileOf(6) !== undefined, 5000)
            verify(tileOf(6).selected)
            verify(!tileOf(5).selected)
            wait(1000) // the icons
            Harness.shot(root, "nodes")
        }

        function test_b_marksByNodeClass() {
            verify(Harness.useNode(1))
            openNodes()
            tryVerify(() => tileOf(4) !== undefined, 10000)
            const marks = id => {
                const row = all(tileOf(id), "marks")[0]
                const names = []
                for (let i = 0; i < row.children.length; ++i) {
                    if (row.children[i].source !== undefined)
                        names.push(row.children[i].objectName)
                }
                return names
            }
            compare(marks(1), [])
            compare(marks(2), ["new_node"])
            compare(marks(3), ["pro"])
            compare(marks(4), ["new_node", "hi_speed", "pro"])
            find("nodeTabs").currentIndex = 1
            tryVerify(() => tileOf(5) !== undefined, 5000)
            compare(marks(5), ["hi_speed", "premium"])
        }

        function test_0_latencyColoursFollowTheFigure() {
            // A figure is half the round trip less 10 to 19 ms, and a busy event loop only
            // adds to it: 640 ms gives at least 300, 1300 ms at least 600. First of the tests:
            // figures stay cached for 10 s.
            verify(Harness.setProbeDelay(1, 640))
            verify(Harness.setProbeDelay(2, 1300))
            verify(Harness.useNode(3))
            openNodes()
            tryVerify(() => tileOf(2) !== undefined, 10000)
            const latency = id => all(tileOf(id), "latency")[0]
            tryVerify(() => latency(1).value > 0 && latency(2).value > 0 && latency(3).value > 0, 10000)
            const colourOf = value => value < 300 ? Qt.color("#2E9D4A") : value < 600 ? Qt.color("#F08C00")
                                                                                     : Qt.color("#E03131")
            for (const id of [1, 2, 3, 4]) {
                const figure = latency(id)
                compare(figure.text, " " + figure.value + " ms")
                compare(figure.color, colourOf(figure.value), "node " + id + ": " + figure.value + " ms")
            }
            verify(latency(1).value >= 300, latency(1).value)
            verify(latency(2).value >= 600, latency(2).value)
            compare(latency(2).color, Qt.color("#E03131"))
            verify(Harness.setProbeDelay(1, 0))
            verify(Harness.setProbeDelay(2, 0))
        }

        function test_d_aNodeInTwoGroupsIsSelectedInBoth() {
            verify(Harness.useNode(7))
            Harness.provideNodeList([
                {name: "亞洲", items: [node(1, 0), node(7, 0)]},
                {name: "歐美", items: [node(5, 3), node(7, 0), node(9, 1)]},
            ])
            openNodes()
            tryVerify(() => tiles().filter(t => t.nodeId === 7).length === 2, 5000)
            for (const tile of tiles().filter(t => t.nodeId === 7))
                verify(tile.selected)
            compare(tiles().filter(t => t.selected).length, 2)
        }

        function test_e_failuresAndEmptyListsHaveTheirViews() {
            Harness.provideNodeList([])
            openNodes()
            tryVerify(() => find("emptyView") !== null && find("emptyView").visible, 5000)
            compare(find("emptyView").text, "暫無線路")
            closeNodes()
            Harness.dropNodeList()

            // The first load may come from the cache; the refresh icon asks the service.
            openNodes()
            tryVerify(() => find("refresh") !== null && find("nodeTabs") !== null, 10000)
            verify(Harness.fault("/api/v2/nodes/list", 500, 1))
            mouseClick(find("refresh"))
            tryVerify(() => find("errorView") !== null && find("errorView").visible, 10000)
            compare(find("errorView").message, "服務錯誤")
            find("errorView").retry()
            tryVerify(() => find("nodeTabs") !== null, 10000)
        }

        function test_f_pickingAnotherNodeWhileConnectedReconnects() {
            verify(Harness.useNode(1))
            find("connectPage").screen.toggle()
            tryVerify(() => Harness.vpnState() === 2, 30000)
            openNodes()
            tryVerify(() => tileOf(2) !== undefined, 10000)
            const states = []
            const vpn = Harness.vpnService()
            const record = () => states.push(vpn.state)
            vpn.stateChanged.connect(record)
            mouseClick(tileOf(2))
            tryVerify(() => Navigator.currentName === "/home", 5000)
            tryVerify(() => Harness.vpnState() === 2 && Harness.currentNodeId() === 2 && states.length >= 3, 30000)
            vpn.stateChanged.disconnect(record)
            verify(states.indexOf(0) >= 0, "the old connection went down: " + states)
            compare(states[states.length - 1], 2)
            verify(Harness.fetchThroughProxy(Harness.adminUrl + "/admin/methods"))
        }
    }
}
