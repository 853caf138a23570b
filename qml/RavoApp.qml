import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ravo as R

// The root: theme, the navigator's stack drawn in stack order (a page covers everything
// below it, a dialog lies over a scrim above the page it opened on), and the message area
// on top. Pages under the top page are hidden, which pauses their timers and probes.
Item {
    id: root
    Material.theme: R.Theme.dark ? Material.Dark : Material.Light
    Material.primary: R.Theme.primary
    Material.accent: R.Theme.primary
    Material.background: R.Theme.surface
    Material.foreground: R.Theme.onSurface

    // Index of the topmost page in the stack; -1 while there is none.
    readonly property int topPageIndex: {
        const stack = R.Navigator.stack
        for (let i = stack.length - 1; i >= 0; --i) {
            if (stack[i].kind === R.RouteEntry.Page)
                return i
        }
        return -1
    }

    Rectangle {
        anchors.fill: parent
        color: R.Theme.surface
    }

    Repeater {
        model: R.Navigator.stackModel
        delegate: FocusScope {
            id: layer
            required property R.RouteEntry entry
            required property int index
            readonly property bool isPage: entry.kind === R.RouteEntry.Page
            anchors.fill: parent
            z: index
            visible: index >= root.topPageIndex
            // The keyboard belongs to the top entry; Tab goes round its controls only, since
            // the page under a dialog is still drawn and would otherwise take its turn.
            focus: index === R.Navigator.stack.length - 1
            Keys.onTabPressed: root.moveFocus(layer, true)
            Keys.onBacktabPressed: root.moveFocus(layer, false)

            Rectangle {
                anchors.fill: parent
                visible: !layer.isPage
                color: R.Theme.scrim
                opacity: 0.4
                MouseArea {
                    anchors.fill: parent
                    enabled: !layer.isPage
                    onClicked: R.Dialogs.dismiss(layer.entry)
                }
            }
            Loader {
                anchors.fill: parent
                Component.onCompleted: {
                    // The page gets its entry and, when the route binds one, its controller.
                    const properties = { route: layer.entry }
                    if (layer.entry.controller)
                        properties.controller = layer.entry.controller
                    setSource(layer.isPage ? R.App.screenUrl(layer.entry.screen)
                                           : "qrc:/Ravo/qml/dialogs/" + layer.entry.screen + ".qml", properties)
                }
            }
        }
    }

    function moveFocus(layer, forward) {
        const start = layer.Window.activeFocusItem ?? layer
        let next = start
        // The window's chain is one ring through every layer: follow it until it is back in this one.
        for (let steps = 0; steps < 1000; ++steps) {
            next = next.nextItemInFocusChain(forward)
            if (!next || next === start)
                return
            let inside = next
            while (inside && inside !== layer)
                inside = inside.parent
            if (inside && next.activeFocusOnTab) {
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
        }
    }

    R.MessageBar {
        anchors.fill: parent
        z: R.Navigator.stack.length
    }

    Shortcut {
        sequences: ["Esc", "Back"]
        onActivated: R.Dialogs.back()
    }
}
