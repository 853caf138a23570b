import Ravo
import QtQuick
import QtQuick as QQ
import QtTest
import Ravo.Test

// Pictures of the frame screens in both themes, for looking at them (not part of the test
// run). Under Xvfb, since the offscreen platform leaves out Material's effects:
//   Xvfb :91 -screen 0 1280x900x24 & export DISPLAY=:91 QT_QPA_PLATFORM=xcb RAVO_SHOTS=/tmp/shots
//   build/tests/qml/screens/screens_qml_test -input tests/qml/screens/tour.qml
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    TestCase {
        name: "Tour"
        when: windowShown

        function shot(name) {
            wait(400)
            const folder = Harness.environment("RAVO_SHOTS")
            if (folder.length > 0)
                grabImage(root).save(folder + "/" + name + ".png")
        }

        function tour(theme) {
            App.darkTheme = theme === "dark"
            Messenger.hide()
            Harness.signOut()
            Harness.replaceAll("/startup")
            wait(100)
            shot(theme + "_1_startup")
            tryCompare(Navigator, "currentName", "/welcome", 5000)
            shot(theme + "_2_welcome")
            const guide = findChild(root.item, "guide")
            guide.controller.gotoNext(0)
            guide.controller.gotoNext(0)
            shot(theme + "_3_welcome_buttons")
            mouseClick(findChild(root.item, "registerButton"))
            wait(30)
            shot(theme + "_4_loading")
            tryVerify(() => Navigator.currentName !== "/welcome" && Navigator.currentName !== "", 20000)
            Harness.replaceAll("/home")
            wait(1500)
            shot(theme + "_5_home")
            console.log("resident memory on the home frame:", Harness.residentKiB(), "KiB")
            findChild(root.item, "menu").controller.drawerOpen = true
            shot(theme + "_6_menu")
            findChild(root.item, "menu").controller.drawerOpen = false
            Navigator.go("/about")
            shot(theme + "_7_about")
            Harness.showAlert()
            shot(theme + "_8_alert")
            Navigator.back()
            Navigator.go("/web", { url: "https://www.ravo.test/help" })
            Harness.showNetworkError()
            shot(theme + "_9_web_message")
            Navigator.back()
            networkTour(theme)
        }

        // The network test, its help, a run on the trial's node; then the
        // diagnosis (with the demo's emulator on 18443/18080 its targets answer).
        function networkTour(theme) {
            Messenger.hide()
            Navigator.go("/network_test")
            shot(theme + "_10_network_test")
            mouseClick(findChild(root.item, "help"))
            shot(theme + "_11_network_test_help")
            mouseClick(findChild(root.item, "closeHelp"))
            // The home frame has chosen the trial's node.
            mouseClick(findChild(root.item, "testButton"))
            wait(1200)
            shot(theme + "_12_network_test_running")
            tryVerify(() => ["檢測已完成", "檢測未通過"].includes(findChild(root.item, "statusText").text), 90000)
            shot(theme + "_13_network_test_done")
            Navigator.back()
            Navigator.go("/diagnose")
            shot(theme + "_14_diagnose")
            mouseClick(findChild(root.item, "diagnoseButton"))
            wait(250)
            shot(theme + "_15_diagnose_running")
            tryVerify(() => findChild(root.item, "statusText").text === "診斷已完成", 60000)
            shot(theme + "_16_diagnose_done")
            Navigator.back()
        }

        function test_light() { tour("light") }
        function test_dark() { tour("dark") }
    }
}
