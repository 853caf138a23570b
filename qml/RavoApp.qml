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
        id: layers
        model: R.Navigator.stackModel
        delegate: FocusScope {
            id: layer
            required property R.RouteEntry entry
            required property int index
            readonly property bool isPage: entry.kind === R.RouteEntry.Page
            anchors.fill: parent
            z: index
            visible: index >= root.topPageIndex
            // The keyboard belongs to the top entry.
            focus: index === R.Navigator.stack.length - 1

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
                id: screenLoader
                anchors.fill: parent
                focus: true
                // The screen takes the keyboard within its entry (a dialog's Enter), unless
                // one of its parts has taken it already (a form's first input).
                onLoaded: if (screenLoader.Window.activeFocusItem === screenLoader) item.focus = true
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

    // Tab goes round the top entry's controls only: the page under a dialog is still drawn
    // and would otherwise take its turns. A shortcut, since the window's own Tab handling
    // comes before any item's.
    Shortcut {
        sequences: ["Tab"]
        onActivated: root.moveFocus(true)
    }
    Shortcut {
        sequences: ["Backtab"]
        onActivated: root.moveFocus(false)
    }
    function moveFocus(forward) {
        const layer = layers.itemAt(layers.count - 1)
        if (!layer)
            return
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
