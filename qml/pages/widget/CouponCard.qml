import QtQuick
import QtQuick as QQ
import QtQuick.Shapes
import Ravo

// A coupon as a ticket: the value and its threshold, a dashed tear line, then the title
// and either the expiry line or the state hint, and an optional control at the right.
// A row of a coupon list model. Four looks:
//   expiry, no control: the page's colour edge to edge (the new-coupon dialog);
//   expiry, control: surface variant with side margins (unspent coupons, the choice);
//   state hint, control: dimmed and without the control (used and expired coupons);
//   state hint, no control: surface variant with side margins (coupons that do not fit).
Item {
    id: card
    objectName: "couponCard"
    required property string title
    required property string prefix
    required property string number
    required property string suffix
    required property string threshold
    required property string expiry
    required property bool expiryUrgent
    required property string stateHint
    required property bool stateHintDisabled
    property Component control: null
    property bool showStateHint: false
    readonly property bool dimmed: showStateHint && control !== null
    readonly property real sideMargin: !showStateHint && control === null ? 0 : 16
    implicitHeight: 84

    Item {
        id: ticket
        x: card.sideMargin
        width: card.width - 2 * card.sideMargin
        height: card.height

        CouponClipper {
            anchors.fill: parent
            fill: card.sideMargin === 0 ? Theme.surface
                  : card.dimmed ? Theme.alpha(Theme.onSurface, 0.12) : Theme.surfaceVariant
        }

        Item {
            anchors.fill: parent
            opacity: card.dimmed ? 0.6 : 1

            Column {
                id: value
                width: 90
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    Text {
                        anchors.baseline: number.baseline
                        text: card.prefix
                        font: Typography.bodySmall
                        color: Theme.error
                    }
                    Text {
                        id: number
                        objectName: "couponNumber"
                        text: card.number
                        font.family: Typography.family
                        font.pixelSize: 28
                        font.bold: true
                        color: Theme.error
                    }
                    Text {
                        anchors.baseline: number.baseline
                        text: card.suffix
                        font: Typography.bodySmall
                        color: Theme.error
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: card.threshold
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }

            // The tear line: 3-pixel dashes every 6 pixels, 10 short of each edge.
            Shape {
                x: value.width
                width: 1
                height: parent.height
                ShapePath {
                    strokeColor: Theme.outline
                    strokeWidth: 1
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [3, 3]
                    capStyle: ShapePath.FlatCap
                    fillColor: "transparent"
                    startX: 0.5
                    startY: 10
                    PathLine { x: 0.5; y: ticket.height - 10 }
                }
            }

            Column {
                x: value.width + 13
                width: (controlLoader.active ? controlLoader.x : ticket.width) - x - 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    width: parent.width
                    text: card.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Typography.titleSmall
                    color: Theme.onSurface
                }
                Text {
                    objectName: "couponLine"
                    text: card.showStateHint ? card.stateHint : card.expiry
                    font: Typography.bodySmall
                    color: card.showStateHint
                           ? (card.stateHintDisabled ? Theme.alpha(Theme.onSurface, 0.38) : Theme.onSurfaceVariant)
                           : (card.expiryUrgent ? Theme.error : Theme.onSurfaceVariant)
                }
            }

            QQ.Loader {
                id: controlLoader
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                active: card.control !== null && !card.dimmed
                sourceComponent: card.control
            }
        }
    }
}
