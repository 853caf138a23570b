import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test
import "../common"

// What a screen reader says on the home, nodes and settings screens: every control it finds
// has a name, and the ones a user looks for are there by the name on screen (or a short one
// for icon-only actions).
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    ScreenTestCase {
        name: "ScreenReaderNames"
        when: windowShown
        app: root.item

        function initTestCase() {
            waitStartup()
            verify(Harness.signUpNewDevice())
            waitHome()
            Messenger.hide()
        }

        function readControls() {
            wait(300) // the bridge hears of new items on the next turns
            AccessibleTree.read()
            tryVerify(() => !AccessibleTree.reading, 30000, "the reader did not finish")
            compare(AccessibleTree.error, "")
            return AccessibleTree.controls
        }

        function test_names_data() {
            return [
                { tag: "home", route: "",
                  expected: ["push button:選單", "push button:點擊連線", "push button:全局代理", "push button:線路：*"] },
                { tag: "nodes", route: "/nodes",
                  expected: ["push button:返回", "push button:重新整理", "page tab:亞洲", "page tab:歐美", "list item:香港 01"] },
                { tag: "settings", route: "/settings",
                  expected: ["push button:返回", "check box:智能代理", "check box:全局代理", "check box:深色主題",
                             "push button:Socks5端口", "push button:智能代理自定義規則"] }
            ]
        }
        function test_names(data) {
            backHome()
            if (data.route.length > 0) {
                Navigator.go(data.route)
                waitRoute(data.route)
                wait(1500) // the lists load
            }
            const controls = readControls()
            verify(controls.length > 0, "no controls read")
            const unnamed = controls.filter(c => c.name.trim().length === 0).map(c => c.role)
            compare(unnamed, [], "controls without a name")
            const said = controls.map(c => c.role + ":" + c.name)
            for (const name of data.expected) {
                const found = name.endsWith("*") ? said.some(s => s.startsWith(name.slice(0, -1)))
                                                 : said.includes(name)
                verify(found, name + " not read; read: " + said.join(", "))
            }
        }
    }
}
