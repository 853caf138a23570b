import Ravo
import QtQuick
import QtTest
import Ravo.Test

// The welcome screen against the service emulator.
Item {
    width: 420
    height: 760

    Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    TestCase {
        name: "Welcome"
        when: windowShown

        function find(name) {
            return findChild(root.item, name)
        }

        function openWelcome() {
            Harness.replaceAll("/welcome")
            tryVerify(() => find("guide") !== null, 5000)
            wait(50)
        }

        function test_a_startupLeadsAFirstRunToWelcome() {
            Harness.replaceAll("/startup")
            tryCompare(Navigator, "currentName", "/welcome", 5000)
        }

        function test_b_aStoredUserNameOpensSignInOverWelcome() {
            Harness.setUserField("username", "10000001")
            openWelcome()
            tryCompare(Navigator, "currentName", "/login", 3000)
            compare(Navigator.stack.length, 2)
            Navigator.back()
            compare(Navigator.currentName, "/welcome")
            tryCompare(find("welcomeButtons"), "opacity", 1, 2000)
            Harness.setUserField("username", "")
        }

        function test_c_registeringANewDeviceAsksForTheInviterThenAKnownOneGoesHome() {
            Harness.signOut()
            openWelcome()
            const buttons = find("welcomeButtons")
            compare(buttons.opacity, 0, "the buttons wait for the last guide page")
            const guide = find("guide")
            mouseClick(guide)
            wait(700)
            mouseClick(guide)
            tryCompare(guide, "currentIndex", 2, 3000)
            tryCompare(buttons, "opacity", 1, 2000)

            mouseClick(find("registerButton"))
            tryVerify(() => Navigator.currentName !== "/welcome" && Navigator.currentName !== "", 20000)
            compare(Navigator.currentName, "/welcome/inviter_code", "message shown: " + Messenger.text)
            verify(Harness.isLogged())
            compare(Navigator.stack.length, 1)

            // The same device again: the account exists, so straight home.
            Harness.signOut()
            openWelcome()
            find("guide").controller.gotoNext(0)
            find("guide").controller.gotoNext(0)
            tryCompare(find("welcomeButtons"), "opacity", 1, 2000)
            mouseClick(find("registerButton"))
            tryVerify(() => Navigator.currentName !== "/welcome" && Navigator.currentName !== "", 20000)
            compare(Navigator.currentName, "/home", "message shown: " + Messenger.text)
            compare(Navigator.stack.length, 1)
        }
    }
}
