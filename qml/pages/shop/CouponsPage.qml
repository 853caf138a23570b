import QtQuick
import Ravo
import Ravo.Controllers

import "../widget"

// "優惠券": the user's coupons in three tabs. Unspent ones show when they expire and lead
// to the shop with "使用"; used and expired ones are dimmed and say why.
TabLoaderPage {
    id: page
    title: "優惠券"
    tabs: ["未使用", "已使用", "已過期"]
    required property CouponsController controller

    loader: function (force) { return page.controller.startLoad(force) }

    views: [
        Component { CouponList { coupons: page.controller.unspent; spent: false } },
        Component { CouponList { coupons: page.controller.used; spent: true } },
        Component { CouponList { coupons: page.controller.expired; spent: true } }
    ]

    Component {
        id: useButton
        Button {
            objectName: "useCoupon"
            compact: true
            filled: false
            text: "使用"
            onClicked: page.controller.openPlans()
        }
    }

    component CouponList: Item {
        id: tab
        property CouponListModel coupons
        property bool spent: false

        ListView {
            id: list
            objectName: "couponList"
            anchors.fill: parent
            topMargin: 12
            bottomMargin: 12
            spacing: 12
            clip: true
            model: tab.coupons
            delegate: CouponCard {
                width: ListView.view.width
                showStateHint: tab.spent
                control: useButton
            }
        }
        EmptyView {
            objectName: "noCoupons"
            anchors.centerIn: parent
            visible: list.count === 0
            what: "優惠券"
        }
    }
}
