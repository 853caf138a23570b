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
    readonly property CouponListModel usable: controller.usableCoupons
    readonly property CouponListModel unusable: controller.unusableCoupons
    Component.onCompleted: controller.showCouponsOf(planId)

    Column {
        width: page.width
        spacing: 12
        bottomPadding: 16

        Heading {
            visible: page.usable.count > 0
            text: "可用優惠券（" + page.usable.count + "）"
        }
        Repeater {
            model: page.usable
            CouponCard {
                id: usableCard
                required property int index
                objectName: "usableCoupon" + index
                width: page.width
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
            visible: page.unusable.count > 0
            text: "不可用優惠券（" + page.unusable.count + "）"
        }
        Repeater {
            model: page.unusable
            CouponCard {
                width: page.width
                showStateHint: true
            }
        }
        EmptyView {
            objectName: "noCoupons"
            visible: page.usable.count === 0 && page.unusable.count === 0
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
