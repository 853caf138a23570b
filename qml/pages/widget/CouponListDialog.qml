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
    // The service's new coupons arrive as cards (CouponFace::card), not as a model.
    delegate: CouponCard {
        required property var modelData
        width: ListView.view.width
        title: modelData.title
        prefix: modelData.prefix
        number: modelData.number
        suffix: modelData.suffix
        threshold: modelData.threshold
        expiry: modelData.expiry
        expiryUrgent: modelData.expiryUrgent
        stateHint: modelData.stateHint
        stateHintDisabled: modelData.stateHintDisabled
    }
}
