import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test

// The account screens against the service emulator, typed into as a user does: sign-in,
// password, e-mail binding, the inviter code and every way of recovery.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    TestCase {
        name: "Account"
        when: windowShown

        readonly property string demoPassword: "ravo1234"
        // The message area's serial before the last press: only a newer message counts.
        property int seenSerial: 0

        function find(name) {
            return findChild(root.item, name)
        }
        // The topmost route's layer of the root (the app draws one per route, in stack order).
        function topLayer() {
            const layers = root.item.children
            let layer = null
            for (let i = 0; i < layers.length; ++i) {
                if (layers[i].entry !== undefined && layers[i].visible)
                    layer = layers[i]
            }
            return layer
        }
        // The item with that objectName on the topmost route, where its column placed it
        // (a page just opened has not been laid out yet: a click would land elsewhere).
        function shown(name) {
            let found = null
            tryVerify(() => (found = findChild(topLayer(), name)) !== null, 5000, name + " is not shown")
            if (found.parent)
                waitForItemPolished(found.parent, 3000)
            return found
        }
        function open(path, params) {
            Messenger.hide()
            Navigator.go(path, params || {})
            tryCompare(Navigator, "currentName", path, 3000)
            wait(100)
        }
        function typeInto(name, text) {
            const input = shown(name)
            input.field.forceActiveFocus()
            input.field.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const c of text)
                keyClick(c)
            compare(input.text, text, name)
            return input
        }
        function press(name) {
            const item = shown(name)
            tryVerify(() => item.enabled, 3000, name + " stays disabled")
            seenSerial = Messenger.serial
            mouseClick(item)
        }
        function expectMessage(text) {
            tryVerify(() => Messenger.serial > seenSerial && Messenger.text === text, 20000,
                      "shown: " + Messenger.text)
            verify(Messenger.visible)
            seenSerial = Messenger.serial
        }
        function form() {
            return Navigator.stack[Navigator.stack.length - 1].controller
        }
        function expectHomeOnly() {
            tryCompare(Navigator, "currentName", "/home", 20000)
            compare(Navigator.stack.length, 1, "every other route removed")
            verify(Harness.isLogged())
        }
        // Signed out, with `username` stored as a returning user's.
        function signOutTo(path, username) {
            Messenger.hide()
            Harness.signOut()
            if (username)
                Harness.setUserField("username", username)
            Harness.replaceAll(path)
            tryCompare(Navigator, "currentName", path, 3000)
            wait(100)
        }

        // Run alone, the app is still on its start-up screen, which hands over to the first
        // screen a moment later and would replace whatever a test opened by then.
        function initTestCase() {
            Harness.recordLog()
            tryVerify(() => Navigator.currentName !== "/startup", 5000, "the start-up screen hands over")
        }

        function cleanupTestCase() {
            Harness.endLogRecord()
        }

        function cleanup() {
            Harness.clearFaults()
            Harness.setApiTimeout(30000)
        }

        function test_a_signInWithAPreFilledAccount() {
            signOutTo("/login", "10000001")
            compare(shown("formInput0").text, "10000001")
            tryVerify(() => shown("formInput1").field.activeFocus, 3000, "the cursor waits in the password field")

            typeInto("formInput1", "wrong-pass")
            press("primaryButton")
            expectMessage("帳號或密碼錯誤")
            tryVerify(() => !form().loading, 3000)
            compare(shown("formInput1").text, "wrong-pass", "the text stays")
            verify(!Harness.isLogged())

            typeInto("formInput1", demoPassword)
            press("primaryButton")
            expectHomeOnly()
        }

        function test_b_shortInputsKeepTheButtonDisabledAndAPressShowsTheMessages() {
            signOutTo("/login")
            typeInto("formInput0", "   ")
            typeInto("formInput1", "12345")
            verify(!shown("primaryButton").enabled)
            form().submit()
            compare(shown("formInput0").errorText, "帳號不能為空")
            compare(shown("formInput1").errorText, "密碼不能少於6位")
            typeInto("formInput1", "123456")
            compare(shown("formInput1").errorText, "", "the message goes with the edit")
        }

        // Each answer the service should never give ends in one message, with the form as it was.
        function test_c_faultsDuringSignIn_data() {
            return [
                { tag: "html", fault: { status: 502, body: "html" }, message: "服務錯誤，請稍候再試" },
                { tag: "empty", fault: { status: 200, body: "empty" }, message: "服務錯誤，請稍候再試" },
                { tag: "delay", fault: { delay_ms: 4000 }, message: "網路錯誤, 請檢查網路或稍候再試" },
                { tag: "drop", fault: { drop: true }, message: "網路錯誤, 請檢查網路或稍候再試" },
            ]
        }
        function test_c_faultsDuringSignIn(data) {
            signOutTo("/login")
            typeInto("formInput0", "10000001")
            typeInto("formInput1", demoPassword)
            // Several times: a client that tries again still meets the fault.
            const fault = Object.assign({ path: "/api/v1/users/login*", times: 5 }, data.fault)
            verify(Harness.addFault(fault))
            Harness.setApiTimeout(1500)
            press("primaryButton")
            expectMessage(data.message)
            tryVerify(() => !form().loading, 5000)
            compare(Navigator.currentName, "/login")
            compare(shown("formInput0").text, "10000001")
            compare(shown("formInput1").text, demoPassword)
            verify(!Harness.isLogged(), "nobody signed in")
            verify(!Harness.stored(demoPassword), "the password is in no file")
        }

        function test_d_setThenChangeThePassword() {
            Messenger.hide()
            verify(Harness.signUpNewDevice(), "a new account")
            // A new account is offered its coupons a moment after home opens: closed first,
            // so it neither covers the form nor answers late to a token the change replaced.
            tryVerify(() => Navigator.stack.length > 1, 10000, "no coupon offer")
            Dialogs.back()
            tryCompare(Navigator, "currentName", "/home", 3000)
            open("/personal/password")
            compare(form().title, "設置密碼")
            compare(form().fields.length, 2, "no old password without one")
            typeInto("formInput0", "first-pass")
            typeInto("formInput1", "first-pasx")
            press("primaryButton")
            expectMessage("兩次輸入的密碼不一致")
            typeInto("formInput1", "first-pass")
            press("primaryButton")
            expectMessage("密碼設置成功")
            tryCompare(Navigator, "currentName", "/home", 3000)
            // The call's own record of what it sent: the new password alone.
            verify(Harness.logged("/users/change_password. params={new_password: ***} "), "an old password was sent")

            open("/personal/password")
            compare(form().title, "變更密碼")
            compare(form().primaryLabel, "變更")
            compare(form().fields.length, 3)
            typeInto("formInput0", "not-the-one")
            typeInto("formInput1", "second-pass")
            typeInto("formInput2", "second-pass")
            press("primaryButton")
            expectMessage("密碼錯誤")
            typeInto("formInput0", "first-pass")
            press("primaryButton")
            expectMessage("密碼設置成功")
            tryCompare(Navigator, "currentName", "/home", 3000)
            verify(Harness.isLogged(), "the new token works on")
            for (const secret of ["first-pass", "second-pass", "not-the-one"]) {
                verify(!Harness.stored(secret), secret + " stored")
                verify(!Harness.logged(secret), secret + " logged")
            }
        }

        function test_e_bindAnEmailWithTheMailedCode() {
            const email = "bind-" + Date.now() + "@ravo.test"
            open("/personal/email")
            const link = shown("sendLink")
            compare(link.text, "發送驗證碼")
            verify(!link.active, "no address yet")
            typeInto("formInput0", email)
            verify(link.active)
            mouseClick(link)
            tryVerify(() => /^\d+s$/.test(link.text), 3000, link.text)
            tryVerify(() => shown("codeInput0").field.activeFocus, 3000, "the cursor moves to the code")
            let code = ""
            tryVerify(() => (code = Harness.emailCode(email)).length === 6, 5000)
            typeInto("codeInput0", code)
            press("primaryButton")
            expectMessage("電郵設置成功")
            tryCompare(Navigator, "currentName", "/home", 3000)
            compare(find("email").text, email, "the menu shows the address")
        }

        function test_f_theInviterCodeIsSentInUpperCaseAndThenFixed() {
            open("/personal/inviter_code")
            typeInto("formInput0", "demo-1")
            verify(!shown("primaryButton").enabled, "a hyphen is refused")
            typeInto("formInput0", "demo01")
            press("primaryButton")
            expectMessage("綁定成功")
            tryVerify(() => !form().enabled, 3000)
            compare(shown("formInput0").text, "DEMO01")
            verify(!shown("formInput0").enabled)
            verify(!shown("primaryButton").enabled)
            Navigator.back()
        }

        function test_g_recoverTheAccountWithAPaidOrder() {
            signOutTo("/welcome")
            const guide = shown("guide")
            guide.controller.gotoNext(0)
            guide.controller.gotoNext(0)
            tryCompare(shown("welcomeButtons"), "opacity", 1, 3000)
            mouseClick(shown("loginButton"))
            tryCompare(Navigator, "currentName", "/login", 3000)
            compare(shown("formInput0").text, "", "nobody to remember")
            verify(shown("formInput0").field.activeFocus, "the account takes the cursor")
            press("formLink")
            tryCompare(Navigator, "currentName", "/forgot", 3000)
            mouseClick(shown("forgotAccountByOrder"))
            tryCompare(Navigator, "currentName", "/forgot/account_by_order", 3000)
            wait(100)
            typeInto("formInput0", " RV202 ")
            verify(!shown("primaryButton").enabled, "five characters keep 找回 disabled")
            typeInto("formInput0", "RV000000000")
            press("primaryButton")
            expectMessage("訂單不存在")
            typeInto("formInput0", "RV202402020002")
            press("primaryButton")
            expectHomeOnly()
            compare(find("username").text, "10000001")
        }

        function test_h_resetThePasswordWithAPaidOrder() {
            signOutTo("/forgot/password_by_order")
            typeInto("formInput0", "RV202402020002")
            typeInto("formInput1", "12345")
            typeInto("formInput2", "12345")
            form().submit()
            compare(shown("formInput1").errorText, "密碼至少為6位")
            typeInto("formInput1", demoPassword)
            typeInto("formInput2", demoPassword + "x")
            press("primaryButton")
            expectMessage("兩次輸入的密碼不一致")
            typeInto("formInput2", demoPassword)
            press("primaryButton")
            expectMessage("密碼設置成功")
            expectHomeOnly()
        }

        function test_i_resetThePasswordWithAnEmailCode() {
            signOutTo("/forgot/password_by_email")
            typeInto("formInput0", "nobody@ravo.test")
            seenSerial = Messenger.serial
            mouseClick(shown("sendLink"))
            expectMessage("電郵未綁定，請綁定電郵或嘗試其他方式")
            compare(shown("sendLink").text, "再次發送")

            typeInto("formInput0", "demo@ravo.test")
            mouseClick(shown("sendLink"))
            let code = ""
            tryVerify(() => (code = Harness.emailCode("demo@ravo.test")).length === 6, 5000)
            typeInto("codeInput0", code === "000000" ? "111111" : "000000")
            press("primaryButton")
            expectMessage("驗證碼錯誤")
            typeInto("codeInput0", code)
            press("primaryButton")
            tryCompare(Navigator, "currentName", "/forgot/new_password_by_email", 5000)
            compare(Navigator.stack[Navigator.stack.length - 1].params.email, "demo@ravo.test")
            wait(100)
            typeInto("formInput0", demoPassword)
            typeInto("formInput1", demoPassword)
            press("primaryButton")
            expectMessage("密碼設置成功")
            expectHomeOnly()
        }

        function test_j_aResendTooEarlyIsRefusedAndTheLinkReturns() {
            signOutTo("/forgot/password_by_email")
            form().countdownStep = 10
            typeInto("formInput0", "demo@ravo.test")
            const link = shown("sendLink")
            mouseClick(link)
            tryVerify(() => /^\d+s$/.test(link.text), 3000)
            tryCompare(link, "text", "再次發送", 10000)
            seenSerial = Messenger.serial
            mouseClick(link)
            expectMessage("發送過於頻繁")
            compare(link.text, "再次發送", "back at once")
            verify(link.active)
        }

        function test_k_withoutTheAddressTheResetSaysTheEmailIsUnknown() {
            signOutTo("/forgot/new_password_by_email")
            typeInto("formInput0", demoPassword)
            typeInto("formInput1", demoPassword)
            press("primaryButton")
            expectMessage("電郵不存在")
            verify(!Harness.isLogged())
        }

        function test_l_theDemoPasswordNeverReachedALogOrAFile() {
            verify(!Harness.logged(demoPassword))
            verify(!Harness.stored(demoPassword))
        }
    }
}
