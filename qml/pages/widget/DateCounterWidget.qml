import QtQuick
import Ravo

// Remaining plan time: one word for unlimited or expired plans, otherwise the time left
// in one unit above the plan's name. Without a plan it keeps its place but shows nothing.
Item {
    id: widget
    // {visible, status, remaining: {number, unit}, planName, ring} from the connect screen.
    property var gauge: ({})
    implicitWidth: 100
    implicitHeight: 100
    opacity: gauge.visible ? 1 : 0
    readonly property bool counting: !gauge.status

    GaugeRing {
        anchors.fill: parent
        value: widget.gauge.ring || 0
    }
    Text {
        objectName: "timeStatus"
        anchors.centerIn: parent
        visible: !widget.counting
        text: widget.gauge.status || ""
        font: Typography.titleSmall
        color: Theme.onSurface
    }
    Column {
        anchors.centerIn: parent
        visible: widget.counting
        spacing: 0
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "剩餘"
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
        }
        Row {
            objectName: "timeLeft"
            anchors.horizontalCenter: parent.horizontalCenter
            Text {
                id: days
                text: widget.gauge.remaining ? widget.gauge.remaining.number : ""
                font.family: Typography.family
                font.pixelSize: 24
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Text {
                anchors.baseline: days.baseline
                text: widget.gauge.remaining ? widget.gauge.remaining.unit : ""
                font.family: Typography.family
                font.pixelSize: 12
                color: Theme.onSurface
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: widget.gauge.planName || ""
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
        }
    }
}
