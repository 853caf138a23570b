import QtQuick
import QtQuick.Shapes
import Ravo

// A coupon as a ticket: the value and its threshold, a dashed tear line, then the title
// and the expiry line. `coupon` carries the texts the service layer prepared.
Item {
    id: card
    property var coupon: ({})
    property color fill: Theme.surface
    implicitHeight: 84

    // The outline: 5-pixel corners with a half circle cut from the middle of each side.
    Shape {
        anchors.fill: parent
        ShapePath {
            fillColor: card.fill
            strokeColor: Theme.outlineVariant
            strokeWidth: 1
            PathSvg {
                readonly property real w: card.width
                readonly property real h: card.height
                readonly property real r: 5
                readonly property real c: 10
                readonly property real m: card.height / 2
                path: `M ${r},0 H ${w - r} A ${r} ${r} 0 0 1 ${w},${r} V ${m - c} A ${c} ${c} 0 0 0 ${w},${m + c}`
                      + ` V ${h - r} A ${r} ${r} 0 0 1 ${w - r},${h} H ${r} A ${r} ${r} 0 0 1 0,${h - r}`
                      + ` V ${m + c} A ${c} ${c} 0 0 0 0,${m - c} V ${r} A ${r} ${r} 0 0 1 ${r},0 Z`
            }
        }
    }

    Column {
        id: value
        width: 90
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            Text {
                anchors.baseline: number.baseline
                text: card.coupon.prefix || ""
                font: Typography.bodySmall
                color: Theme.error
            }
            Text {
                id: number
                objectName: "couponNumber"
                text: card.coupon.number || ""
                font.family: Typography.family
                font.pixelSize: 28
                font.bold: true
                color: Theme.error
            }
            Text {
                anchors.baseline: number.baseline
                text: card.coupon.suffix || ""
                font: Typography.bodySmall
                color: Theme.error
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.coupon.threshold || ""
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
        }
    }

    // The tear line: 3-pixel dashes every 6 pixels, 10 short of each edge.
    Column {
        x: value.width
        y: 10
        spacing: 3
        Repeater {
            model: Math.max(0, Math.floor((card.height - 20) / 6))
            Rectangle { width: 1; height: 3; color: Theme.outline }
        }
    }

    Column {
        x: value.width + 13
        width: card.width - x - 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Text {
            width: parent.width
            text: card.coupon.title || ""
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.titleSmall
            color: Theme.onSurface
        }
        Text {
            text: card.coupon.expiry || ""
            font: Typography.bodySmall
            color: card.coupon.expiryUrgent ? Theme.error : Theme.onSurfaceVariant
        }
    }
}
