import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ravo.Core

// The root: theme, and the navigator's stack drawn as pages with dialogs above them.
Item {
    id: root
    Material.theme: App.darkTheme ? Material.Dark : Material.Light
    Material.primary: App.seedColor
    Material.accent: App.seedColor

    Rectangle {
        anchors.fill: parent
        color: root.Material.backgroundColor
    }

    Repeater {
        id: pages
        model: Navigator.stack
        delegate: Loader {
            required property var modelData
            required property int index
            anchors.fill: parent
            active: modelData.kind === 0
            visible: active && index === topPageIndex()
            source: App.screenUrl(modelData.screen)
            onLoaded: item.route = modelData
        }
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
