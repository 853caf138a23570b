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
            accountScreens(theme)
        }

        // The account screens, signed in (personal ones) and then out (sign-in, recovery).
        function accountScreens(theme) {
            Messenger.hide()
            Navigator.go("/personal/password")
            shot(theme + "_a1_password_set")
            Navigator.back()
            Navigator.go("/personal/email")
            wait(200)
            const emailForm = Navigator.stack[Navigator.stack.length - 1].controller
            emailForm.fields[0].text = "me@ravo.test"
            emailForm.send()
            wait(1200)
            shot(theme + "_a2_email_countdown")
            Navigator.back()
            Messenger.hide()
            Navigator.go("/personal/inviter_code")
            shot(theme + "_a3_inviter_code")
            Navigator.back()

            Harness.signOut()
            Harness.setUserField("username", "10000001")
            Harness.replaceAll("/login")
            shot(theme + "_a4_login_prefilled")
            const login = Navigator.stack[0].controller
            login.fields[1].text = "123"
            login.submit()
            shot(theme + "_a5_login_errors")
            Navigator.go("/forgot")
            shot(theme + "_a6_forgot")
            Navigator.go("/forgot/account_by_order")
            shot(theme + "_a7_order_account")
            Navigator.back()
            Navigator.go("/forgot/password_by_order")
            shot(theme + "_a8_order_password")
            Navigator.back()
            Navigator.go("/forgot/password_by_email")
            shot(theme + "_a9_email_forgot")
            Navigator.back()
            Navigator.go("/forgot/new_password_by_email", { email: "demo@ravo.test" })
            shot(theme + "_b1_new_password")
            Navigator.back()
            Navigator.back()
            Messenger.hide()
        }

        function test_light() { tour("light") }
        function test_dark() { tour("dark") }
    }
}
