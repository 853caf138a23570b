import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test
import "../common"

// The shop as the seeded account sees it (coupons in every state): levels, prices and
// coupons on the cards, the comparison, and purchases that end as orders on the service.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    SignalSpy {
        id: reloads
        signalName: "reloadingChanged"
    }

    ScreenTestCase {
        name: "Plans"
        when: windowShown
        app: root.item

        function initTestCase() {
            waitStartup()
            verify(Harness.signIn("10000001"))
            waitHome()
            Harness.forgetPlanCompared()
        }
        function cleanup() {
            Harness.clearFaults()
            Harness.setConnectionState(0)
            backHome()
            Messenger.hide()
        }

        function openPlans(params) {
            Navigator.go("/plans", params || {})
            waitRoute("/plans")
            const controller = topScreen().controller
            tryVerify(() => controller.operation !== null && controller.operation.status === 1, 10000,
                      "the plans did not load")
            const comparison = find("comparePage")
            if (comparison.shown) {
                mouseClick(find("closeCompare"))
                tryVerify(() => !comparison.visible)
            }
            return controller
        }
        function cardTitles(controller) {
            return rows(controller.cards).map(card => card.title)
        }
        // "立即購買" of the card with this title; the sheet opens over the shop.
        function openSheet(controller, title) {
            const index = cardTitles(controller).indexOf(title)
            verify(index >= 0, title)
            controller.preBuy(rows(controller.cards)[index].planId)
            waitRoute("PurchaseSheet")
            return topScreen()
        }
        function sheetTexts() {
            return [find("couponText").text, find("payText").text]
        }
        function orderCount() { return Harness.orders().length }
        function payArguments() {
            waitRoute("/pay", 10000)
            const entry = Navigator.stack[Navigator.stack.length - 1]
            return { name: Ui.routeArgument(entry, "name"), amount: Ui.routeArgument(entry, "amount"),
                     outTradeNo: Ui.routeArgument(entry, "outTradeNo") }
        }

        function test_a_comparisonOpensItselfOnce() {
            verify(!Harness.planCompared())
            Navigator.go("/plans")
            waitRoute("/plans")
            const comparison = find("comparePage")
            tryVerify(() => comparison.shown && comparison.x === 0, 10000, "the comparison did not open by itself")
            verify(Harness.planCompared())
            const controller = topScreen().controller
            compare(controller.compareColumns.map(c => c.label), ["LITE", "PRO", "PREMIUM"])
            compare(controller.compareColumns.map(c => c.width), [32, 32, 70])
            // "PRO線路": not in LITE, in PRO and PREMIUM.
            const row = controller.compareRows.find(r => r.feature === "PRO線路")
            compare(row.marks, [false, true, true])
            shotAs("plans-compare")
            mouseClick(find("closeCompare"))
            tryVerify(() => !comparison.visible)

            // Not again, neither on a reload nor on a new visit.
            mouseClick(find("refresh"))
            tryVerify(() => controller.operation.status === 1, 10000)
            wait(300)
            verify(!comparison.shown)
            Navigator.back()
            openPlans()
            wait(300)
            verify(!find("comparePage").shown)
            // The help icon opens it.
            mouseClick(find("comparePlans"))
            tryVerify(() => find("comparePage").shown)
        }

        function test_levelsAndCards() {
            const controller = openPlans()
            compare(controller.levels.map(l => l.label), ["LITE", "PRO", "PREMIUM"])
            compare(controller.selectedLevel, "1")
            verify(waitFor("levels").visible)
            compare(cardTitles(controller), ["PRO 月付 - 30天", "PRO 季付 - 90天", "PRO 年付 - 365天"])
            // The 999 coupon covers every PRO price: each card is struck through.
            const first = rows(controller.cards)[0]
            verify(first.discounted)
            compare(first.couponLine, Ui.toCurrency(0))
            compare(first.savedTag, "已減" + Ui.toCurrency(1990))
            compare(first.description, "贈送100GB高速流量/月\n3台設備")
            compare(first.labels, ["熱門"])
            compare(rows(controller.cards)[1].priceLine, Ui.toCurrency(5490) + "   " + Ui.toCurrency(1830) + "/月")
            shotAs("plans-pro")

            mouseClick(onTop("LITE"))
            compare(controller.selectedLevel, "5")
            compare(cardTitles(controller), ["LITE 月付 - 30天", "LITE 季付 - 90天", "LITE 年付 - 365天"])
            compare(rows(controller.cards)[0].description, "2台設備")
        }

        function test_levelFromTheRoute_data() {
            return [
                { tag: "PREMIUM asked", level: "2", shown: "2" },
                { tag: "LITE asked", level: "5", shown: "5" },
                { tag: "unknown level", level: "9", shown: "1" },
            ]
        }
        function test_levelFromTheRoute(data) {
            const controller = openPlans({ level: data.level })
            compare(controller.selectedLevel, data.shown)
        }

        function test_sheetRanksTheCoupons() {
            const controller = openPlans()
            openSheet(controller, "PRO 月付 - 30天")
            // Best first: 999 off (saves the whole 19.90), then the 0.9折, then 85折.
            compare(controller.selectedCouponIndex, 0)
            compare(sheetTexts(), ["-¥19.90", "¥0.00"])
            shotAs("plans-sheet")

            mouseClick(waitFor("couponChoice"))
            waitRoute("/plans/coupons")
            const page = topScreen()
            compare(rows(page.usable).map(c => c.title), ["無門檻999元券", "0.9折體驗券", "限時85折"])
            // 滿29 does not reach 19.90; the one past its date is listed as expired.
            compare(rows(page.unusable).map(c => c.title), ["滿29減10.5", "過期未用券"])
            compare(rows(page.unusable).map(c => c.stateHint), ["不符合使用條件", "已過期"])
            verify(onTop("可用優惠券（3）") !== null)
            verify(onTop("不可用優惠券（2）") !== null)
            shotAs("plans-coupons")

            // Another coupon, then the chosen one again: none chosen.
            mouseClick(findChild(find("usableCoupon1"), "couponRadio"))
            compare(controller.selectedCouponIndex, 1)
            mouseClick(findChild(find("usableCoupon1"), "couponRadio"))
            compare(controller.selectedCouponIndex, -1)
            Navigator.back()
            waitRoute("PurchaseSheet")
            compare(sheetTexts(), ["3張可用", "¥19.90"])
        }

        function test_buyWithoutACoupon() {
            const before = orderCount()
            const controller = openPlans()
            openSheet(controller, "PRO 月付 - 30天")
            controller.chooseCoupon(0) // the preselected one: cleared
            compare(sheetTexts(), ["3張可用", "¥19.90"])
            mouseClick(find("pay"))
            const payment = payArguments()
            compare(payment.name, "PRO 月付")
            compare(payment.amount, 1990)
            const orders = Harness.orders()
            compare(orders.length, before + 1)
            const order = orders[orders.length - 1]
            compare(order.planId, 4)
            compare(order.couponId, 0)
            compare(order.outTradeNo, payment.outTradeNo)
        }

        function test_buyWithACoupon() {
            const before = orderCount()
            const controller = openPlans()
            openSheet(controller, "PRO 季付 - 90天")
            controller.chooseCoupon(1) // the 0.9折: 5490 × 91 % off = 4995 saved
            compare(sheetTexts(), ["-¥49.95", "¥4.95"])
            controller.showCouponsOf(rows(controller.cards)[1].planId)
            const couponId = rows(controller.usableCoupons)[1].couponId
            mouseClick(find("pay"))
            const payment = payArguments()
            compare(payment.name, "PRO 季付")
            compare(payment.amount, 495) // the service's price after the coupon
            const orders = Harness.orders()
            compare(orders.length, before + 1)
            compare(orders[orders.length - 1].planId, 5)
            compare(orders[orders.length - 1].couponId, couponId)
        }

        function test_goneOrderShowsTheMessageAndReloads() {
            const before = orderCount()
            const controller = openPlans()
            reloads.target = controller
            reloads.clear()
            verify(Harness.fault("/api/v1/orders/create", 404, -404))
            openSheet(controller, "PRO 月付 - 30天")
            mouseClick(find("pay"))
            tryCompare(Messenger, "text", "套餐或優惠券不存在", 10000)
            // The page showed only its wait while everything was loaded again.
            tryCompare(reloads, "count", 2, 10000)
            verify(!controller.reloading)
            compare(controller.operation.status, 1)
            compare(Navigator.currentName, "/plans")
            compare(orderCount(), before)
        }

        function test_otherFailureEndsThePurchase() {
            const before = orderCount()
            const controller = openPlans()
            reloads.target = controller
            reloads.clear()
            verify(Harness.fault("/api/v1/orders/create", 500, -500))
            openSheet(controller, "PRO 月付 - 30天")
            mouseClick(find("pay"))
            tryCompare(Messenger, "text", "服務錯誤，請稍候再試", 10000)
            wait(300)
            compare(reloads.count, 0)
            compare(Navigator.currentName, "/plans")
            compare(orderCount(), before)
        }

        function test_connectedAsksFirst() {
            const before = orderCount()
            const controller = openPlans()
            Harness.setConnectionState(2)
            openSheet(controller, "PRO 月付 - 30天")
            mouseClick(find("pay"))
            waitRoute("斷開VPN連線?")
            verify(onTop("為獲得更好的購買體驗，需要斷開VPN連線") !== null)
            verify(onTop("斷開並繼續") !== null)
            shotAs("plans-disconnect")
            Navigator.back() // dismissed
            waitRoute("/plans")
            wait(500)
            compare(Navigator.currentName, "/plans")
            compare(orderCount(), before)
            compare(Harness.connectionState(), 2)
        }
    }
}
