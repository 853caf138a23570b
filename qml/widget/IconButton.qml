import QtQuick
import QtQuick.Controls
import Ravo

// A round 48 button with one icon. Its name for screen readers and its tooltip come from
// `label`, which common icons bring along.
Pressable {
    id: button
    property string name
    property color color: Theme.onSurfaceVariant
    property string label: ({
        arrow_back: "返回",
        close: "關閉",
        refresh: "重新整理",
        help_outline: "說明",
        "delete": "刪除",
        reply: "回覆",
        menu: "選單"
    })[name] ?? ""
    implicitWidth: 48
    implicitHeight: 48
    Accessible.name: button.label
    ToolTip.text: button.label
    ToolTip.visible: button.label.length > 0 && button.hovered
    ToolTip.delay: 600

    contentItem: Icon {
        name: button.name
        color: button.color
    }
    background: Rectangle {
        radius: 24
        color: button.color
        opacity: (button.pressed || button.visualFocus) ? 0.12 : button.hovered ? 0.08 : 0
    }
}
