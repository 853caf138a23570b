import QtQuick
import QtQuick.Controls
import Ravo

// The one button: 184 across, its state in words, the high-speed line while connected to
// a high-speed node, a primary ring when connected, a slow breathing glow, and the twin
// spinner while connecting or disconnecting.
Item {
    id: connect
    property int stateIndex: 0
    property string stateText
    property string highSpeedText
    // No tap while a connect is under way.
    property bool pending: false
    signal tapped()

    readonly property bool connected: stateIndex === 2
    readonly property bool working: stateIndex === 1 || stateIndex === 3
    readonly property color face: Theme.dark ? Qt.lighter(Theme.surface, 1.6) : Theme.surface
    implicitWidth: 2 * (92 + 4)
    implicitHeight: implicitWidth

    // Breathing glow: radius 4 held for 4 s, up to 8 over 1 s, back over 1 s. The hold is a
    // timer, not a pause in the animation: any running animation redraws the window every
    // frame, which would keep an idle app busy.
    property real glow: 4
    Timer {
        interval: 4000
        running: connect.visible && !breath.running
        onTriggered: breath.start()
    }
    SequentialAnimation {
        id: breath
        NumberAnimation { target: connect; property: "glow"; to: 8; duration: 1000; easing.type: Easing.InOutSine }
        NumberAnimation { target: connect; property: "glow"; to: 4; duration: 1000; easing.type: Easing.InOutSine }
    }

    Glow {
        anchors.fill: button
        glowRadius: connect.glow
        maxGlowRadius: 8
        spread: 0.2
        cornerRadius: button.radius
        color: Theme.alpha(connect.connected ? Theme.primary : Theme.shadow, connect.connected ? 0.45 : 0.22)
    }

    Rectangle {
        id: button
        objectName: "connectButton"
        anchors.centerIn: parent
        width: 184
        height: 184
        radius: 92
        color: connect.face
        // The 5-pixel ring shows only when connected.
        border.width: 5
        border.color: connect.connected ? Theme.primary : connect.face

        Column {
            anchors.centerIn: parent
            spacing: 4
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "power_settings_new"
                size: 56
                color: connect.connected ? Theme.primary : Theme.onSurfaceVariant
            }
            Text {
                objectName: "stateText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: connect.stateText
                font: Typography.titleMedium
                color: connect.connected ? Theme.primary : Theme.onSurface
            }
            Text {
                objectName: "highSpeedText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: connect.highSpeedText
                visible: text.length > 0
                font: Typography.bodySmall
                color: Theme.tertiary
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.primary
            opacity: tap.pressed ? 0.10 : hover.hovered && !connect.pending ? 0.05 : 0
        }
        HoverHandler {
            id: hover
            cursorShape: connect.pending ? Qt.ArrowCursor : Qt.PointingHandCursor
        }
        TapHandler {
            id: tap
            enabled: !connect.pending
            onTapped: connect.tapped()
        }
    }

    DualCircularProgressIndicator {
        objectName: "spinner"
        anchors.centerIn: parent
        running: connect.working
    }
}
