import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test
import "../common"

// The personal centre against the service emulator: the account panel and its entries for
// the seeded PRO account and for a fresh one, the devices, the share page with its QR code
// read back by a real decoder, and the redeem codes.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    ScreenTestCase {
        name: "Personal"
        when: windowShown
        app: root.item

        property int seenSerial: 0

        function initTestCase() {
            waitStartup()
        }
        function cleanup() {
            App.darkTheme = false
            Messenger.hide()
        }

        function signInAs(account) {
            Harness.signOut()
            Harness.replaceAll("/login")
            waitRoute("/login")
            const login = Navigator.stack[0].controller
            login.fields[0].text = account
            login.fields[1].text = "ravo1234"
            login.submit()
            waitHome()
        }
        function controller() {
            return Navigator.stack[Navigator.stack.length - 1].controller
        }
        // Opens a loading screen and waits for its load to end.
        function openLoaded(path) {
            Navigator.go(path)
            waitRoute(path)
            const screen = controller()
            tryVerify(() => screen.operation !== null && screen.operation.status !== 0, 10000, path + " loads")
            compare(screen.operation.status, 1, path + ": " + screen.operation.errorText)
            return screen
        }
        function entries(personal) {
            return Array.from(personal.groups).reduce((all, group) => all.concat(Array.from(group)), [])
                .map(e => e.title)
        }
        function press(item) {
            seenSerial = Messenger.serial
            mouseClick(item)
        }
        function expectMessage(text) {
            tryVerify(() => Messenger.serial > seenSerial && Messenger.text === text, 10000, "shown: " + Messenger.text)
            seenSerial = Messenger.serial
        }
        function typeCode(text) {
            const input = waitFor("formInput0")
            input.field.forceActiveFocus()
            input.field.selectAll()
            keyClick(Qt.Key_Backspace)
            typeText(text)
        }

        function test_a_theDemoAccountsPanelAndEntries() {
            signInAs("10000001")
            const personal = openLoaded("/personal")
            compare(waitFor("accountNumber").text, "10000001")
            compare(waitFor("accountEmail").text, "demo@ravo.test")
            compare(entries(personal), ["套餐", "訂單", "設備", "優惠券", "兌換碼", "變更密碼", "填寫邀請碼"])
            verify(waitFor("levelBadge").source.toString().endsWith("/pro.svg"))
            App.darkTheme = true
            tryVerify(() => find("levelBadge").source.toString().endsWith("/pro_dark.svg"), 2000)
            compare(find("levelBadge").status, Image.Ready, "the badge picture exists")

            // An entry opens its screen.
            mouseClick(onTop("設備"))
            waitRoute("/personal/devices")
        }

        function test_b_devicesOfTheDemoAccount() {
            const devices = openLoaded("/personal/devices")
            const count = devices.devices.length
            // Other files of this run sign the account in elsewhere too (under this device's
            // name): any two other devices do, told apart by id.
            const others = devices.devices.filter(d => !d.current)
            verify(others.length >= 2, devices.devices.map(d => d.name).join())
            const current = devices.devices.filter(d => d.current)
            compare(current.length, 1, "this device is listed once")
            const card = device => waitFor("device " + device.id)
            verify(findText(card(current[0]), "此設備") !== null)
            verify(!findChild(card(current[0]), "deleteButton").visible, "this device cannot be removed here")
            verify(findChild(card(others[0]), "deleteButton").visible)

            // Cancelled: the device stays, here and at the service.
            mouseClick(findChild(card(others[0]), "deleteButton"))
            waitRoute("刪除設備")
            verify(onTop("以下設備上的帳號將被登出") !== null)
            verify(onTop(others[0].name) !== null, "the dialog names the device")
            tapText("取消")
            waitRoute("/personal/devices")
            tap("refresh")
            tryVerify(() => devices.operation.status === 1 && devices.devices.length === count, 10000)
            verify(devices.devices.some(d => d.id === others[0].id))

            // Confirmed: gone at once, and for good.
            const removed = others[1]
            mouseClick(findChild(card(removed), "deleteButton"))
            waitRoute("刪除設備")
            press(onTop("刪除"))
            expectMessage(removed.name + " 已刪除")
            verify(devices.devices.every(d => d.id !== removed.id))
            compare(devices.devices.length, count - 1)
            tap("refresh")
            tryVerify(() => devices.operation.status === 1 && devices.devices.length === count - 1, 10000)
            verify(devices.devices.every(d => d.id !== removed.id))
            Navigator.back()
        }

        function test_c_sharePageAndItsQrCode() {
            const share = openLoaded("/share")
            compare(waitFor("inviteCode").text, "DEMO01")
            // Other files of this run bind the code too: the service's figures, whatever they are.
            verify(share.inviteUsers >= 3 && share.rewards >= 21)
            compare(waitFor("inviteUsers").text, String(share.inviteUsers))
            compare(waitFor("rewards").text, String(share.rewards))
            verify(share.url.endsWith("/i/DEMO01"), share.url)
            verify(waitFor("rules").text.length > 0)

            for (const theme of ["light", "dark"]) {
                App.darkTheme = theme === "dark"
                wait(100)
                const code = waitFor("qrCode")
                verify(code.modules > 0)
                const file = Harness.environment("TMPDIR") || "/tmp"
                const path = file + "/ravo-qr-" + theme + "-" + Date.now() + ".png"
                // The item itself, rendered apart from the page around it.
                let saved = false
                verify(code.grabToImage(result => { saved = result.saveToFile(path) }))
                tryVerify(() => saved, 5000, "the picture was saved")
                compare(Harness.decodeQr(path), share.url, theme)
            }

            // No share sheet on this desktop: the message goes to the clipboard.
            press(waitFor("shareButton"))
            expectMessage("已複製")
            compare(Harness.clipboardText(), share.message)
            Navigator.back()
        }

        function test_d_aFreshAccountBindsItsEmailAndTheEntriesFollow() {
            verify(Harness.signUpNewDevice(), "a new account")
            waitHome()
            const personal = openLoaded("/personal")
            compare(waitFor("accountEmail").text, "未綁定電郵")
            compare(entries(personal), ["套餐", "訂單", "設備", "優惠券", "兌換碼", "綁定電郵", "設置密碼", "填寫邀請碼"])
            compare(find("levelBadge").visible, false, "no badge without a plan")

            const email = "personal-" + Date.now() + "@ravo.test"
            mouseClick(onTop("綁定電郵"))
            waitRoute("/personal/email")
            const form = controller()
            form.fields[0].text = email
            form.send()
            let code = ""
            tryVerify(() => (code = Harness.emailCode(email)).length === 6, 5000)
            form.codeFields[0].text = code
            form.submit()
            waitRoute("/personal")
            compare(waitFor("accountEmail").text, email)
            verify(entries(personal).indexOf("綁定電郵") < 0)
        }

        function test_e_redeem_data() {
            return [
                { tag: "a hyphen is refused", typed: "RAVO-30D", refused: true },
                { tag: "used (-409)", typed: "USEDCODE1", message: "此兌換碼已被使用" },
                { tag: "expired (-410)", typed: "OLDCODE01", message: "此兌換碼已過期" },
                { tag: "unknown (-404)", typed: "NOSUCH99", message: "兌換碼不存在" },
                { tag: "no link: one button", typed: "ravogift88", dialog: "獎勵兌換成功", buttons: ["確定"] },
                { tag: "lower case, with a link", typed: "ravo30days", dialog: "已獲得30天PRO會員", buttons: ["取消", "查看"],
                  follows: "/personal/plans" },
            ]
        }
        function test_e_redeem(data) {
            Navigator.go("/personal/redeem")
            waitRoute("/personal/redeem")
            typeCode(data.typed)
            const button = waitFor("primaryButton")
            if (data.refused) {
                verify(!button.enabled)
                controller().submit()
                compare(find("formInput0").errorText, "請輸入有效的兌換碼")
                Navigator.back()
                return
            }
            press(button)
            if (data.message) {
                expectMessage(data.message)
                compare(find("formInput0").text, data.typed, "the code stays for a correction")
                Navigator.back()
                return
            }
            waitRoute("兌換成功", 10000)
            verify(onTop(data.dialog) !== null)
            const shown = ["取消", "查看", "確定"].filter(label => onTop(label) !== null)
            compare(shown, data.buttons)
            tapText(data.buttons[data.buttons.length - 1])
            if (data.follows) {
                waitRoute(data.follows)
                verify(Navigator.stack.every(e => e.name !== "/personal/redeem"), "the redeem screen was replaced")
                compare(Ui.routeArgument(Navigator.stack[Navigator.stack.length - 1], "forceload"), true)
            } else {
                waitRoute("/personal/redeem")
                compare(find("formInput0").text, "", "the input is cleared")
            }
            Navigator.back()
        }
    }
}
