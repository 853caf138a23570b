import QtQuick
import Ravo

// Remaining high-speed data: the ring shows the share used, the centre what is left.
// Without a plan it keeps its place but shows nothing.
Item {
    id: widget
    // {visible, ring, remaining: {number, unit}} from the connect screen.
    property var gauge: ({})
    implicitWidth: 100
    implicitHeight: 100
    opacity: gauge.visible ? 1 : 0

    GaugeRing {
        anchors.fill: parent
        value: widget.gauge.ring || 0
    }
    Column {
        anchors.centerIn: parent
        spacing: 0
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "剩餘"
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
        }
        QuotaSlideTransition {
            objectName: "quotaAmount"
            anchors.horizontalCenter: parent.horizontalCenter
            number: widget.gauge.remaining ? widget.gauge.remaining.number : ""
            unit: widget.gauge.remaining ? widget.gauge.remaining.unit : ""
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "高速流量"
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
        }
    }
}
