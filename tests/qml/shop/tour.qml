import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test
import "../common"

// Pictures of the shop screens in both themes, for looking at them (not part of the test
// run); scripts/tour.sh takes them with the other tours.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    ScreenTestCase {
        name: "ShopTour"
        when: windowShown
        app: root.item

        function shot(name) {
            wait(500)
            Harness.shot(app, name)
        }
        function loaded() {
            tryVerify(() => topScreen().controller.operation !== null && topScreen().controller.operation.status === 1, 10000)
        }

        function tour(theme) {
            App.darkTheme = theme === "dark"
            backHome()
            Messenger.hide()
            Harness.forgetPlanCompared()

            Navigator.go("/plans")
            waitRoute("/plans")
            tryVerify(() => find("comparePage").shown, 10000)
            shot(theme + "_shop_1_compare")
            mouseClick(find("closeCompare"))
            shot(theme + "_shop_2_plans")
            const plans = topScreen().controller
            plans.selectedLevel = "5"
            shot(theme + "_shop_3_plans_lite")
            plans.selectedLevel = "1"
            plans.preBuy(rows(plans.cards)[1].planId)
            waitRoute("PurchaseSheet")
            shot(theme + "_shop_4_sheet")
            mouseClick(find("couponChoice"))
            waitRoute("/plans/coupons")
            shot(theme + "_shop_5_choice")
            Navigator.back()
            waitRoute("PurchaseSheet")
            plans.chooseCoupon(0)
            shot(theme + "_shop_6_sheet_none")
            backHome()

            Navigator.go("/personal/coupons")
            waitRoute("/personal/coupons")
            loaded()
            shot(theme + "_shop_7_coupons")
            mouseClick(onTop("已使用"))
            shot(theme + "_shop_8_coupons_used")
            mouseClick(onTop("已過期"))
            shot(theme + "_shop_9_coupons_expired")
            backHome()

            Navigator.go("/personal/plans")
            waitRoute("/personal/plans")
            loaded()
            shot(theme + "_shop_10_user_plans")
            backHome()
        }

        function test_tour() {
            waitStartup()
            verify(Harness.signIn("10000001"))
            // The home frame offers the account's coupons once: the card's plain look.
            tryVerify(() => onTop("查看") !== null, 15000, "no coupon offer")
            shot("light_shop_0_new_coupons")
            waitHome()
            tour("light")
            tour("dark")
            App.darkTheme = false
        }
    }
}
