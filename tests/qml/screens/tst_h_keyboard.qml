import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test
import "../common"

// The app from the keyboard alone: Tab walks the top screen's controls (and only those),
// Enter and Space act, Enter confirms a dialog.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    ScreenTestCase {
        name: "Keyboard"
        when: windowShown
        app: root.item

        function initTestCase() {
            waitStartup()
            verify(Harness.signUpNewDevice())
            waitHome()
            Messenger.hide()
        }

        function within(item, ancestor) {
            for (let at = item; at; at = at.parent) {
                if (at === ancestor)
                    return true
            }
            return false
        }
        // Presses Tab until `name` has the focus; the objectNames met on the way.
        function tabTo(name) {
            const met = []
            for (let i = 0; i < 40; ++i) {
                keyClick(Qt.Key_Tab)
                const focused = root.Window.activeFocusItem
                met.push(focused ? focused.objectName || focused.toString() : "none")
                for (let at = focused; at; at = at.parent) {
                    if (at.objectName === name)
                        return focused
                }
            }
            fail(name + " never took the focus; met " + met.join(", "))
        }

        function test_a_theNodeButtonOpensTheListAndEnterPicksANode() {
            backHome()
            tabTo("nodeButton")
            keyClick(Qt.Key_Return)
            waitRoute("/nodes")
            tryVerify(() => find("nodeTile") !== null, 10000)
            const nodes = topScreen()
            const focused = tabTo("nodeTile")
            verify(within(focused, nodes), "the focus left the nodes screen")
            keyClick(Qt.Key_Space)
            // Picking a node closes the list.
            tryCompare(Navigator, "currentName", "/home", 5000)
        }

        function test_b_theConnectButtonTakesTheFocusAndActs() {
            backHome()
            const keys = tabTo("connectKeys")
            verify(keys.activeFocus)
            verify(keys.children[0].visible, "no focus ring on the connect button")
            const before = Navigator.stack.length + ":" + Messenger.text
            keyClick(Qt.Key_Return)
            // A connect under way (or its refusal in this engine-less run) follows the press.
            tryVerify(() => (Navigator.stack.length + ":" + Messenger.text) !== before
                            || topScreen().screen?.pending, 5000, "Enter did nothing on the connect button")
            Harness.showConnectionState(0)
            backHome()
            Messenger.hide()
        }

        function test_c_aDialogKeepsTabAndEnterConfirms() {
            backHome()
            Harness.showAlert()
            tryCompare(Navigator, "currentName", "新版本可用 v1.2.0", 5000)
            wait(100)
            const dialog = topScreen()
            for (let i = 0; i < 6; ++i) {
                keyClick(Qt.Key_Tab)
                verify(within(root.Window.activeFocusItem, dialog), "Tab left the dialog at step " + i + " for " + root.Window.activeFocusItem)
            }
            keyClick(Qt.Key_Escape)
            tryCompare(Navigator, "currentName", "/home", 5000)
            Harness.showAlert()
            tryCompare(Navigator, "currentName", "新版本可用 v1.2.0", 5000)
            wait(100)
            keyClick(Qt.Key_Return)
            tryCompare(Navigator, "currentName", "/home", 5000)
        }

        function test_d_enterOnTheLastInputSubmitsTheForm() {
            backHome()
            Navigator.go("/personal/redeem")
            waitRoute("/personal/redeem")
            const input = find("formInput0")
            input.field.forceActiveFocus()
            typeText("nosuchcode")
            keyClick(Qt.Key_Return)
            verify(find("primaryButton").form.loading || Messenger.visible || Navigator.currentName !== "/personal/redeem",
                   "Enter did not submit")
            tryVerify(() => !find("primaryButton") || !find("primaryButton").form.loading, 10000)
            backHome()
            Messenger.hide()
        }
    }
}
