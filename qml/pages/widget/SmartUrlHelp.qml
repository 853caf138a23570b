import QtQuick
import QtQuick.Controls
import Ravo

// How the custom rules work, over the whole window until closed.
Popup {
    id: help
    parent: Overlay.overlay
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    padding: 0
    background: Rectangle { color: Theme.surface }

    IconButton {
        objectName: "closeHelpButton"
        x: 4
        y: 8
        name: "close"
        onClicked: help.close()
    }
    Flickable {
        anchors.fill: parent
        anchors.topMargin: 64
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: column
            x: 24
            width: parent.width - 48
            spacing: 16
            Text {
                width: parent.width
                text: "僅在智能代理模式下生效"
                font: Typography.headlineSmall
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
            Repeater {
                model: [
                    "<1>例如新增域名 youtube.com，策略選擇「代理」：打開 https://www.youtube.com/watch?v=xxxx 這樣的頁面時，將通過代理連線",
                    "<2>例如新增域名 bilibili.com，策略選擇「直連」：打開 https://www.bilibili.com/video/xxxx 這樣的頁面時，將直接連線，不經過代理",
                    "<3>自定義規則的優先級高於默認規則",
                    "<4>同一個域名同時設置了直連和代理規則時，直連的優先級高於代理"
                ]
                Text {
                    required property string modelData
                    width: column.width
                    text: modelData
                    textFormat: Text.PlainText
                    font: Typography.bodyLarge
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                    lineHeight: 1.3
                }
            }
        }
    }
}
