import QtQuick
import QtQuick.Controls
import Ravo
import Ravo.Controllers

import "../widget"

// "選擇優惠券": the coupons that fit the plan being bought, each with a radio (the chosen
// one on; choosing it again leaves none chosen), then those that do not fit and why.
AppPage {
    id: page
    title: "選擇優惠券"
    required property PlansController controller
    readonly property int planId: route ? Number(route.param("plan_id")) : 0
    // Again whenever the shop ranks the coupons anew.
    readonly property var usable: { controller.cards; return controller.usableCoupons(planId) }
    readonly property var unusable: { controller.cards; return controller.unusableCoupons(planId) }

    Column {
        width: page.width
        spacing: 12
        bottomPadding: 16

        Heading {
            visible: page.usable.length > 0
            text: "可用優惠券（" + page.usable.length + "）"
        }
        Repeater {
            model: page.usable
            CouponCard {
                id: usableCard
                required property var modelData
                required property int index
                objectName: "usableCoupon" + index
                width: page.width
                coupon: modelData
                control: Component {
                    RadioButton {
                        objectName: "couponRadio"
                        checkable: false
                        checked: page.controller.selectedCouponIndex === usableCard.index
                        onClicked: page.controller.chooseCoupon(usableCard.index)
                    }
                }
            }
        }
        Heading {
            visible: page.unusable.length > 0
            text: "不可用優惠券（" + page.unusable.length + "）"
        }
        Repeater {
            model: page.unusable
            CouponCard {
                required property var modelData
                width: page.width
                coupon: modelData
                showStateHint: true
            }
        }
        EmptyView {
            objectName: "noCoupons"
            visible: page.usable.length === 0 && page.unusable.length === 0
            width: page.width
            height: 300
            what: "優惠券"
        }
    }

    component Heading: Text {
        x: 16
        topPadding: 4
        font: Typography.titleSmall
        color: Theme.onSurfaceVariant
    }
}
