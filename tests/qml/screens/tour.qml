import Ravo
import QtQuick
import QtQuick as QQ
import QtTest
import Ravo.Test

// Pictures of the frame screens in both themes, for looking at them (not part of the test
// run); scripts/tour.sh takes them with the shop's and the support's tours.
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
            // Signed in once the welcome screen is gone from the bottom of the stack: the home
            // frame may already show a dialog over itself.
            tryVerify(() => Navigator.stack.length > 0 && !["/welcome", ""].includes(Navigator.stack[0].name), 20000,
                      "still at " + Navigator.stack.map(e => e.name).join(","))
            Harness.replaceAll("/home")
            wait(1500)
            // The account's new coupons, offered once over the home frame.
            if (Navigator.currentName === "") {
                shot(theme + "_5_home_coupons")
                Navigator.back()
            }
            shot(theme + "_5_home")
            Harness.showConnectionState(2)
            shot(theme + "_5_home_connected")
            Harness.showConnectionState(0)
            // The focus ring, as the keyboard leaves it on the connect button and on a node.
            for (let i = 0; i < 12 && !findChild(root.item, "connectKeys").activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            shot(theme + "_5_home_focus")
            Navigator.go("/nodes")
            wait(1500)
            for (let i = 0; i < 6; ++i)
                keyClick(Qt.Key_Tab)
            shot(theme + "_5_nodes_focus")
            Navigator.back()
            Navigator.go("/nodes")
            wait(1500)
            shot(theme + "_5_nodes")
            Navigator.back()
            const websites = findChild(root.item, "websiteButton")
            if (websites && websites.visible) {
                mouseClick(websites)
                wait(800)
                shot(theme + "_5_websites")
                Navigator.back()
            }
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
            settingsTour(theme)
            accountScreens(theme)
            personalTour(theme)
            paymentTour(theme)
        }

        // The orders of the seeded PRO account (signed in by the personal tour), "去支付" onto
        // the payment screen, its full-screen code and its two questions.
        function paymentTour(theme) {
            Messenger.hide()
            Navigator.go("/personal/orders")
            wait(1000)
            shot(theme + "_o1_orders")
            const orders = Navigator.stack[Navigator.stack.length - 1].controller
            const paying = orders.paying
            orders.repayOrder(paying.data(paying.index(0, 0), 257))
            tryCompare(Navigator, "currentName", "/pay", 10000)
            wait(500)
            shot(theme + "_o2_pay")
            const pay = Navigator.stack[Navigator.stack.length - 1].controller
            pay.showQrCode()
            shot(theme + "_o3_qr_full")
            Navigator.back()
            pay.checkPaid()
            tryCompare(Navigator, "currentName", "訂單支付遇到問題？", 10000)
            shot(theme + "_o4_pending")
            Navigator.back()
            Navigator.back()
            tryCompare(Navigator, "currentName", "退出支付嗎?", 5000)
            shot(theme + "_o5_leave")
            Navigator.stack[Navigator.stack.length - 1].payload.ok()
            tryCompare(Navigator, "currentName", "/personal/orders", 5000)
            Navigator.back()
            // A payment page ("h5"): the app's button above the browser's.
            Harness.openRoute("/pay", { name: "PRO 月付", amount: 1990, paymentChannel: "alipay", paymentType: "h5",
                                        outTradeNo: "RV-TOUR", data: "https://pay.ravo.test/RV-TOUR" })
            tryCompare(Navigator, "currentName", "/pay", 5000)
            shot(theme + "_o6_pay_h5")
            Navigator.back()
            tryCompare(Navigator, "currentName", "退出支付嗎?", 5000)
            Navigator.stack[Navigator.stack.length - 1].payload.ok()
            tryCompare(Navigator, "currentName", "/home", 5000)
        }

        // The personal centre as the seeded PRO account; each theme redeems a code of its own
        // (a code works once).
        function personalTour(theme) {
            Harness.signOut()
            Harness.replaceAll("/login")
            wait(100)
            const login = Navigator.stack[0].controller
            login.fields[0].text = "10000001"
            login.fields[1].text = "ravo1234"
            login.submit()
            tryCompare(Navigator, "currentName", "/home", 20000)
            wait(2500)
            while (Navigator.currentName !== "/home" && Navigator.back()) {}
            Messenger.hide()
            Navigator.go("/personal")
            wait(800)
            shot(theme + "_p1_personal")
            Navigator.go("/personal/devices")
            wait(800)
            shot(theme + "_p2_devices")
            const devices = Navigator.stack[Navigator.stack.length - 1].controller
            devices.terminate(devices.devices.find(d => !d.current).id)
            shot(theme + "_p3_delete_device")
            Navigator.back()
            Navigator.back()
            Navigator.go("/share")
            wait(800)
            shot(theme + "_p4_share")
            Navigator.back()
            Navigator.go("/personal/redeem")
            shot(theme + "_p5_redeem")
            const redeem = Navigator.stack[Navigator.stack.length - 1].controller
            redeem.fields[0].text = theme === "light" ? "ravo30days" : "ravogift88"
            redeem.submit()
            tryVerify(() => Navigator.currentName === "兌換成功", 10000)
            shot(theme + "_p6_redeemed")
            Navigator.back()
            Navigator.back()
            Navigator.back()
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

        // The routing preferences: settings, SOCKS5 port, rule list (empty, filled, edit
        // mode, help), rule editor and strategy picker, per-app list.
        function settingsTour(theme) {
            const visibleChild = (name) => {
                const found = []
                const walk = (item) => {
                    if (item.objectName === name && item.visible)
                        found.push(item)
                    for (let i = 0; i < item.children.length; ++i)
                        walk(item.children[i])
                }
                walk(root.item)
                return found[found.length - 1]
            }
            Messenger.hide()
            Navigator.go("/settings")
            shot(theme + "_s1_settings")
            Navigator.go("/settings/socks_port")
            wait(300)
            mouseClick(visibleChild("customRow"))
            shot(theme + "_s2_socks_port")
            Navigator.back()
            Navigator.go("/settings/smart_url")
            shot(theme + "_s3_rules_empty")
            for (const rule of [{strategy: 1, domain: "youtube.com"}, {strategy: 0, domain: "bilibili.com"}]) {
                wait(300)
                mouseClick(visibleChild("addButton"))
                wait(300)
                if (rule.strategy === 0) {
                    mouseClick(visibleChild("strategyRow"))
                    wait(300)
                    mouseClick(visibleChild("strategy0"))
                    shot(theme + "_s4_strategy")
                    Navigator.back()
                }
                const input = visibleChild("domainInput")
                input.field.forceActiveFocus()
                for (const c of rule.domain)
                    keyClick(c)
                shot(theme + "_s5_editor_" + rule.domain)
                mouseClick(visibleChild("saveButton"))
                tryCompare(Navigator, "currentName", "/settings/smart_url", 5000)
            }
            shot(theme + "_s6_rules")
            const card = visibleChild("ruleCard")
            mousePress(card)
            wait(1000)
            mouseRelease(card)
            shot(theme + "_s7_rules_editing")
            mouseClick(visibleChild("deleteButton"))
            mouseClick(visibleChild("helpButton"))
            shot(theme + "_s8_help")
            // The help lies in the window's overlay; it goes with its page.
            Navigator.back()
            Navigator.go("/settings/proxy_app")
            shot(theme + "_s9_proxy_app")
            Navigator.back()
            Navigator.back()
        }

        function test_light() { tour("light") }
        function test_dark() { tour("dark") }
    }
}
