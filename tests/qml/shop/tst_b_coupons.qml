import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test
import "../common"

// The coupons screen's tabs and cards, the latest coupon it remembers, and the user's plans.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    ScreenTestCase {
        name: "Coupons"
        when: windowShown
        app: root.item

        function cleanup() {
            Harness.clearFaults()
            backHome()
            Messenger.hide()
        }

        function openCoupons() {
            Navigator.go("/personal/coupons")
            waitRoute("/personal/coupons")
            const controller = topScreen().controller
            tryVerify(() => controller.operation !== null && controller.operation.status !== 0, 10000)
            return controller
        }
        function lines(model) { return rows(model).map(c => c.title) }

        function test_tabs() {
            const controller = openCoupons()
            compare(controller.operation.status, 1)
            compare(lines(controller.unspent), ["滿29減10.5", "限時85折", "0.9折體驗券", "無門檻999元券", "過期未用券"])
            compare(lines(controller.used), ["新年立減20"])
            // Latest expiry first: the invalidated one still runs, the anniversary one ended.
            compare(lines(controller.expired), ["活動已結束", "週年8折"])
            const unspent = rows(controller.unspent)
            compare(unspent[1].expiry, "今日到期") // in 3 h
            verify(/^\d{4}-\d\d-\d\d到期$/.test(unspent[2].expiry), unspent[2].expiry) // in 25 h
            compare(unspent[4].expiry, "已過期") // unspent, past its date: stays here
            compare(rows(controller.expired).map(c => c.stateHint), ["已失效", "已過期"])
            compare(rows(controller.used)[0].stateHint, "已使用")
            verify(onTop("8") !== null && onTop(".5折") !== null) // 限時85折 as 8.5折
            shotAs("coupons-unspent")

            // "使用" leads to the shop, which shares this screen's controller.
            mouseClick(waitFor("useCoupon"))
            waitRoute("/plans")
            tryVerify(() => topScreen().controller.operation.status === 1, 10000)
            compare(Navigator.stack.filter(e => e.name === "/personal/coupons")[0].controller.unspent.count, 5)
            Navigator.back()
            waitRoute("/personal/coupons")
            mouseClick(onTop("已過期"))
            wait(200)
            shotAs("coupons-expired")
        }

        function test_latestCoupon_data() {
            return [
                { tag: "a higher id than any listed stays", stored: 60, kept: true },
                { tag: "a lower one moves up", stored: 1, kept: false },
            ]
        }
        function test_latestCoupon(data) {
            Harness.setLatestCoupon(data.stored)
            const controller = openCoupons()
            const highest = Math.max(...rows(controller.unspent).concat(rows(controller.used), rows(controller.expired)).map(c => c.couponId))
            verify(highest > 1 && highest < 60)
            const expected = data.kept ? data.stored : highest
            tryVerify(() => Harness.latestCoupon() === expected, 5000, "latest_coupon " + Harness.latestCoupon())
        }

        function test_failedLoadLeavesTheLatestCoupon() {
            Harness.setLatestCoupon(1)
            verify(Harness.fault("/api/v1/coupons/list", 500, -500, 5))
            const controller = openCoupons()
            compare(controller.operation.status, 2)
            verify(waitFor("errorView").visible)
            compare(Harness.latestCoupon(), 1)
        }

        function test_userPlans() {
            Navigator.go("/personal/plans")
            waitRoute("/personal/plans")
            const controller = topScreen().controller
            tryVerify(() => controller.operation !== null && controller.operation.status === 1, 10000)
            tryVerify(() => allOnTop("userPlanCard").length === 2, 5000)
            const cards = allOnTop("userPlanCard")
            compare(cards.map(c => c.name), ["PRO", "試用"])
            verify(cards[0].active)
            verify(!cards[0].expired)
            compare(cards[0].devices, "3台設備")
            verify(cards[0].reset.startsWith("於 "))
            verify(cards[0].remaining.endsWith(" / 共 100GB"))
            verify(cards[1].expired)
            verify(!cards[1].active)
            shotAs("user-plans")
        }
    }
}
