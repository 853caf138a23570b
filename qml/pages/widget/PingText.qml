import QtQuick
import Ravo
import Ravo.Controllers

// A node's latency: the cached figure at once, then measured while shown (every 15 s
// after each measurement). " 超時" in red for no answer; green below 300 ms, orange to
// 599, red from 600.
Text {
    id: ping
    property string host
    property int port: 0
    readonly property alias value: probe.value
    readonly property alias tone: probe.tone

    LatencyProbe {
        id: probe
        host: ping.host
        port: ping.port
        active: ping.visible
    }

    text: probe.text
    font.family: Typography.family
    font.pixelSize: 12
    font.bold: true
    color: ({
        good: "#2E9D4A",
        fair: "#F08C00",
        poor: "#E03131",
        timeout: "#E03131"
    })[probe.tone] || Theme.onSurfaceVariant
}
