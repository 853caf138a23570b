import QtQuick
import QtQuick as QQ
import Ravo
import Ravo.Controllers

// The home frame: the menu lies behind the connect screen, which slides aside (¾ of the
// width), shrinks to ¾, tilts by 12° and rounds its corners as the menu opens; 250 ms
// ease-out both ways, and it can be dragged.
Item {
    id: home
    property RouteEntry route
    required property HomeController controller
    // 0 closed .. 1 open; follows the controller unless a drag holds it.
    property real progress: controller?.drawerOpen ? 1 : 0
    property bool dragging: false
    readonly property real messageInset: connectPage.messageInset

    Behavior on progress {
        enabled: !home.dragging
        NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
    }

    MenuPage {
        id: menu
        objectName: "menu"
        anchors.fill: parent
        controller: home.controller
        enabled: home.progress > 0.99
    }

    // The shadow under the sliding screen.
    Rectangle {
        id: shadow
        x: front.x + 8 * home.progress
        // The screen shrinks towards the middle of its left edge.
        y: front.y + front.height * (1 - front.scale) / 2 + 12 * home.progress
        width: front.width * front.scale
        height: front.height * front.scale
        transform: Rotation {
            origin.y: shadow.height / 2
            axis { x: 0; y: 1; z: 0 }
            angle: -12 * home.progress
        }
        radius: 24 * home.progress
        color: "black"
        opacity: 0.25 * home.progress
        visible: home.progress > 0
    }

    Item {
        id: front
        width: home.width
        height: home.height
        x: home.width * 0.75 * home.progress
        scale: 1 - 0.25 * home.progress
        transformOrigin: Item.Left
        transform: Rotation {
            origin.x: 0
            origin.y: front.height / 2
            axis { x: 0; y: 1; z: 0 }
            angle: -12 * home.progress
        }
        layer.enabled: home.progress > 0
        layer.smooth: true
        layer.effect: RoundedClip {
            radius: 24 * home.progress / Math.max(0.75, front.scale)
        }

        ConnectPage {
            id: connectPage
            anchors.fill: parent
            // While the menu is out, Tab walks the menu only, not the screen behind it.
            enabled: home.progress === 0
            route: home.route
            screen: home.controller?.connectScreen ?? null
        }

        // While the menu is open the screen is a handle: a tap closes the menu.
        MouseArea {
            anchors.fill: parent
            enabled: home.progress > 0
            onClicked: home.controller.drawerOpen = false
        }
    }

    // Drag from the left edge to open, or anywhere on the moved screen to close.
    MouseArea {
        id: drag
        x: home.progress > 0 ? front.x : 0
        width: home.progress > 0 ? home.width - front.x : 16
        height: parent.height
        property real startX
        property real startProgress
        preventStealing: true
        onPressed: (mouse) => {
            startX = mouse.x + x
            startProgress = home.progress
        }
        onPositionChanged: (mouse) => {
            const moved = mouse.x + x - startX
            if (!home.dragging && Math.abs(moved) < 8)
                return
            home.dragging = true
            home.progress = Math.max(0, Math.min(1, startProgress + moved / (home.width * 0.75)))
        }
        onReleased: {
            if (!home.dragging) {
                if (home.progress > 0)
                    home.controller.drawerOpen = false
                return
            }
            const open = home.progress > 0.5
            home.dragging = false
            home.controller.drawerOpen = open
            home.progress = Qt.binding(() => home.controller?.drawerOpen ? 1 : 0)
        }
    }

    Component.onCompleted: if (controller) controller.drawerOpen = false
}
