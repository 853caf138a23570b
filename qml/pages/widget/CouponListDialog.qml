import QtQuick
import Ravo

// The body of the new-coupon dialog: the new coupons as cards, scrolling from the fourth.
ListView {
    id: list
    property var coupons: []
    property int listWidth: 450
    property int listHeight: 0
    implicitWidth: listWidth
    implicitHeight: listHeight
    clip: true
    interactive: contentHeight > height
    model: coupons
    delegate: CouponCard {
        required property var modelData
        width: ListView.view.width
        coupon: modelData
    }
}
