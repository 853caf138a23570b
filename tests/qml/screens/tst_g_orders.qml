import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test
import "../common"

// The orders and payment screens against the service emulator, as the seeded account
// 10000001 (orders in states 0 to 4): the tabs, "去支付" onto the payment screen with its QR
// code read back by a real decoder, the pending and leave questions, and the refusals.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    ScreenTestCase {
        name: "Orders"
        when: windowShown
        app: root.item

        property int seenSerial: 0

        function initTestCase() {
            waitStartup()
            Harness.signOut()
            Harness.replaceAll("/login")
            waitRoute("/login")
            const login = Navigator.stack[0].controller
            login.fields[0].text = "10000001"
            login.fields[1].text = "ravo1234"
            login.submit()
            waitHome()
        }
        function cleanup() {
            Harness.clearFaults()
            Messenger.hide()
        }
        function topEntry() {
            return Navigator.stack[Navigator.stack.length - 1]
        }
        function openOrders() {
            Navigator.go("/personal/orders")
            waitRoute("/personal/orders")
            const orders = topEntry().controller
            tryVerify(() => orders.operation !== null && orders.operation.status === 1, 10000, "the orders load")
            return orders
        }
        function tab(title) {
            tapText(title)
            wait(300)
        }
        // The visible order cards of the current tab.
        function cards() {
            const found = []
            const walk = item => {
                if (!item || !item.visible)
                    return
                if (item.objectName === "orderCard" && !found.includes(item))
                    found.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
                if (item.contentItem && item.contentItem !== item)
                    walk(item.contentItem)
            }
            walk(topScreen())
            return found
        }

        function test_a_tabsShowTheOrdersByState() {
            const orders = openOrders()
            const tabs = [["全部", orders.all], ["已支付", orders.paid], ["支付中", orders.paying], ["已取消", orders.cancelled]]
            for (const [title, model] of tabs) {
                tab(title)
                verify(model.count > 0, title)
                tryCompare(cards(), "length", model.count, 3000, title)
                verify(find("noOrders") === null || !find("noOrders").visible, title)
            }
            // "全部": the paying order has "去支付", the refunded one says "已退款".
            tab("全部")
            const all = cards()
            verify(all.some(card => card.payable && findChild(card, "payOrder").visible))
            verify(all.some(card => card.stateText === "已退款" && findText(card, "已退款") !== null))
            verify(all.filter(card => card.payable).length === orders.paying.count)
            Navigator.back()
        }

        function test_b_repayOpensThePaymentScreen() {
            const orders = openOrders()
            tab("支付中")
            const card = cards()[0]
            const name = card.name
            mouseClick(findChild(card, "payOrder"))
            waitRoute("/pay", 10000)
            const pay = topEntry().controller
            compare(waitFor("payName").text, name)
            compare(find("payAmount").text, card.amount)
            compare(find("payInstruction").text, pay.instruction)
            verify(pay.polling)

            // The code on the screen is the payment's.
            const code = waitFor("payQrCode")
            verify(code.modules > 0)
            const path = (Harness.environment("TMPDIR") || "/tmp") + "/ravo-pay-qr-" + Date.now() + ".png"
            let saved = false
            verify(code.grabToImage(result => { saved = result.saveToFile(path) }))
            tryVerify(() => saved, 5000, "the picture was saved")
            compare(Harness.decodeQr(path), pay.qrText)

            // Tapped: full screen; a tap closes it.
            mouseClick(code)
            tryVerify(() => find("fullQrCode") !== null, 3000)
            mouseClick(find("fullQrCode"))
            waitRoute("/pay")

            // Not paid yet: "已完成付款" shows the pending question, whose button opens the orders.
            tap("paidButton")
            waitRoute("訂單支付遇到問題？", 10000)
            tapText("查看訂單")
            waitRoute("/personal/orders")
            Navigator.back()
            waitRoute("/pay")

            // Back asks first; "取消" stays, "確定" leaves.
            Navigator.back()
            waitRoute("退出支付嗎?")
            verify(onTop("若已完成支付，退出此界面並不影響支付結果") !== null)
            tapText("取消")
            waitRoute("/pay")
            Navigator.back()
            waitRoute("退出支付嗎?")
            tapText("確定")
            waitRoute("/personal/orders")
            Navigator.back()
        }

        function test_c_refusalsSayWhy_data() {
            return [
                { tag: "gone", code: -404, message: "訂單不存在" },
                { tag: "not payable", code: -403, message: "無法支付" },
            ]
        }
        function test_c_refusalsSayWhy(data) {
            const orders = openOrders()
            tab("支付中")
            verify(Harness.addFault({ path: "/api/v1/orders/repay", status: -data.code, code: data.code,
                                      message: data.message }))
            seenSerial = Messenger.serial
            mouseClick(findChild(cards()[0], "payOrder"))
            tryVerify(() => Messenger.serial > seenSerial && Messenger.text === data.message, 10000,
                      "shown: " + Messenger.text)
            compare(Navigator.currentName, "/personal/orders")
            Navigator.back()
        }
    }
}
