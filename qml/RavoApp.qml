import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ravo.Core
import Ravo as R

// The root: theme, and the navigator's stack drawn as pages with dialogs above them, and
// the message area on top.
Item {
    id: root
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    Repeater {
        model: Navigator.stackModel
        delegate: Loader {
            required property var entry
            required property int index
            anchors.fill: parent
            active: entry.kind === 0
            visible: active && index === root.topPageIndex()
            source: App.screenUrl(entry.screen)
            onLoaded: item.route = entry
        }
    }

    // Dialogs (and sheets) over a scrim; a tap on the scrim dismisses when allowed.
    Repeater {
        model: Navigator.stackModel
        delegate: Item {
            required property var entry
            anchors.fill: parent
            visible: entry.kind !== 0

            Rectangle {
                anchors.fill: parent
                visible: parent.visible
                color: Theme.scrim
                opacity: 0.4
                MouseArea {
                    anchors.fill: parent
                    enabled: parent.visible
                    onClicked: Dialogs.dismiss(entry)
                }
            }
            Loader {
                anchors.fill: parent
                active: entry.kind !== 0
                source: active ? "qrc:/Ravo/qml/dialogs/" + entry.screen + ".qml" : ""
                onLoaded: item.route = entry
            }
        }
    }

    R.MessageBar {
        anchors.fill: parent
    }

    Shortcut {
        sequences: ["Esc", "Back"]
        onActivated: Dialogs.back()
    }

    function topPageIndex() {
        const stack = Navigator.stack
        for (let i = stack.length - 1; i >= 0; --i) {
            if (stack[i].kind === 0)
                return i
        }
        return -1
    }
}
