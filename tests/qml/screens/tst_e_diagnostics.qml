import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test

// The busy indicator's cycle, and the network test and diagnose screens as they open (for a
// newly registered device, with no node chosen yet).
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    ThreeArchedCircle {
        id: circle
        size: 180
        visible: false
    }

    TestCase {
        name: "Diagnostics"
        when: windowShown

        function find(name) {
            return findChild(root.item, name)
        }

        function test_a_theCycleTurnsAndBreathes() {
            // [position, turn, arc]
            const points = [[0, 0, 105], [0.2, 96, 55], [0.4, 192, 5], [0.5, 240, 5], [0.7, 288, 55],
                            [0.9, 336, 105], [1, 360, 105]]
            for (const [t, turn, sweep] of points) {
                circle.progress = t
                fuzzyCompare(circle.turn, turn, 0.001, "turn at " + t)
                fuzzyCompare(circle.sweep, sweep, 0.001, "arc at " + t)
            }
        }

        function test_b_aClearedFlagLetsTheCycleEnd() {
            circle.progress = 0
            circle.animating = true
            verify(circle.cycling)
            wait(300)
            circle.animating = false
            verify(circle.cycling, "the cycle runs to its end")
            tryVerify(() => !circle.cycling, 2000)
            compare(circle.progress, 1)
            circle.animating = true
            verify(circle.cycling, "set again, it starts again")
            circle.animating = false
            tryVerify(() => !circle.cycling, 2000)
        }

        // A new device registers from the welcome screen (an earlier test signed out).
        function register() {
            Harness.signOut()
            Harness.replaceAll("/startup")
            tryCompare(Navigator, "currentName", "/welcome", 5000)
            const guide = find("guide")
            guide.controller.gotoNext(0)
            guide.controller.gotoNext(0)
            wait(400)
            mouseClick(find("registerButton"))
            tryVerify(() => Navigator.currentName !== "/welcome" && Navigator.currentName !== "", 20000)
            verify(Harness.isLogged())
        }

        function test_c_networkTestWithoutANodeAsksForOne() {
            // As straight from registering, before the home frame picks a node; once its own
            // lookup is over, so that it cannot pick one meanwhile.
            register()
            wait(1500)
            Harness.forgetNode()
            Navigator.go("/network_test")
            tryVerify(() => find("testButton") !== null, 5000)
            compare(find("statusText").text, "檢測未開始")
            compare(find("nodeLine").text, "當前線路：智能線路")
            const button = find("testButton")
            compare(button.text, "請選擇線路")
            verify(!find("helpSheet").visible)
            mouseClick(find("help"))
            verify(find("helpSheet").visible)
            mouseClick(find("closeHelp"))
            verify(!find("helpSheet").visible)
            mouseClick(button)
            tryCompare(Navigator, "currentName", "/nodes", 2000)
            Navigator.back()
            tryCompare(Navigator, "currentName", "/network_test", 2000)
            Navigator.back()
        }

        function test_d_diagnoseScreenBeforeItStarts() {
            Navigator.go("/diagnose")
            tryVerify(() => find("diagnoseButton") !== null, 5000)
            compare(find("diagnoseButton").text, "開始診斷")
            compare(find("statusText").text, "診斷未開始")
            verify(!find("suggestions").visible)
            for (let i = 0; i < 3; ++i)
                verify(!findChild(find("step" + i), "mark").visible)
            Navigator.back()
        }
    }
}
