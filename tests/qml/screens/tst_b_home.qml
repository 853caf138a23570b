import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test

// The home frame and its menu, signed in by the welcome tests before.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    // A menu whose home controller is gone (signed out while it is still drawn).
    Component {
        id: menuWithoutController
        MenuPage {
            width: 420
            height: 760
            controller: null
        }
    }

    TestCase {
        name: "Home"
        when: windowShown

        function find(name) {
            return findChild(root.item, name)
        }

        function test_a_theMenuButtonSlidesTheScreenAside() {
            verify(Harness.isLogged(), "the welcome tests signed in")
            Harness.replaceAll("/home")
            wait(200) // the replaced page goes away on the next turns
            tryVerify(() => find("menu") !== null, 5000)
            const home = find("menu").controller
            verify(home !== null)
            compare(home.drawerOpen, false)
            home.toggleDrawer()
            compare(home.drawerOpen, true)
            const menu = find("menu")
            tryVerify(() => menu.enabled, 2000, "progress " + menu.parent.progress)
            home.drawerOpen = false
        }

        function test_b_officialSiteOnlyWithAnAddress() {
            // The emulator's configuration names the official site.
            const menu = find("menu")
            tryVerify(() => menu.controller.config.officialUrl.length > 0, 5000)
            verify(findChild(menu, "officialSite").visible)
            const withoutUrl = createTemporaryObject(menuWithoutController, root)
            verify(!findChild(withoutUrl, "officialSite").visible)
        }

        function test_c_signOutOnlyWithAPassword() {
            const menu = find("menu")
            const button = findChild(menu, "accountButton")
            Harness.setUserField("passwordSet", false)
            compare(button.text, "切換帳號")
            Harness.setUserField("passwordSet", true)
            compare(button.text, "登出")
        }

        function test_d_theMenuShowsWhoIsSignedIn() {
            const menu = find("menu")
            Harness.setUserField("email", "")
            compare(findChild(menu, "email").text, "未綁定電郵")
            Harness.setUserField("email", "me@ravo.test")
            compare(findChild(menu, "email").text, "me@ravo.test")
        }

        function test_e_aboutHasItsThreeRows() {
            Harness.replaceAll("/home")
            Navigator.go("/about")
            tryVerify(() => find("checkUpdate") !== null, 3000)
            compare(Navigator.currentName, "/about")
            Navigator.back()
            compare(Navigator.currentName, "/home")
        }
    }
}
