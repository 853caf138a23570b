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
        delegate: Item {
            id: layer
            required property R.RouteEntry entry
            required property int index
            readonly property bool isPage: entry.kind === R.RouteEntry.Page
            anchors.fill: parent
            z: index
            visible: index >= root.topPageIndex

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

    R.MessageBar {
        anchors.fill: parent
        z: R.Navigator.stack.length
    }

    Shortcut {
        sequences: ["Esc", "Back"]
        onActivated: R.Dialogs.back()
    }
}
