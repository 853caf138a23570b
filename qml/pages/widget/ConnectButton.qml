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

    // Breathing glow: radius 4 held for 4 s, up to 8 over 1 s, back over 1 s. A breath moves in
    // steps, `breathSteps` a second, not once a frame: the glow is too soft for the steps to show,
    // and the idle window draws a few frames a second instead of sixty. Nothing moves while the
    // window is hidden or minimised.
    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden
                                     && Window.visibility !== Window.Minimized
    readonly property int breathSteps: 10
    // 0 while held; 1 to 2 x breathSteps - 1 through a breath.
    property int breathStep: 0
    readonly property real breathTime: breathStep <= breathSteps ? breathStep / breathSteps
                                                                 : 2 - breathStep / breathSteps
    // The first step shows the breath one step in: the hold lasts that step longer.
    Timer {
        objectName: "breathTimer"
        interval: (connect.breathStep === 0 ? 4000 : 0) + 1000 / connect.breathSteps
        repeat: true
        running: connect.onScreen
        onTriggered: connect.breathStep = (connect.breathStep + 1) % (2 * connect.breathSteps)
    }

    Glow {
        objectName: "glow"
        anchors.fill: button
        glowRadius: 4
        maxGlowRadius: 8
        // Eased in and out (a sine), as the radius was.
        breath: (1 - Math.cos(Math.PI * connect.breathTime)) / 2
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
        KeyboardAction {
            objectName: "connectKeys"
            name: connect.stateText
            enabled: !connect.pending
            ringRadius: button.radius
            onTriggered: connect.tapped()
        }
    }

    DualCircularProgressIndicator {
        objectName: "spinner"
        anchors.centerIn: parent
        running: connect.working
    }
}
