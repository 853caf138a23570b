import QtQuick
import Ravo

// The body of "刪除設備": what happens, then the device between two dividers.
Column {
    id: body
    property string text
    property string name
    property string icon
    width: parent ? parent.width : implicitWidth
    spacing: 12

    Text {
        width: parent.width
        text: body.text
        font: Typography.bodyMedium
        color: Theme.onSurfaceVariant
        wrapMode: Text.Wrap
    }
    Rectangle { width: parent.width; height: 1; color: Theme.outlineVariant }
    Row {
        spacing: 12
        Icon { name: body.icon; size: 32; color: Theme.onSurface }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: body.name
            textFormat: Text.PlainText
            font: Typography.titleMedium
            color: Theme.onSurface
        }
    }
    Rectangle { width: parent.width; height: 1; color: Theme.outlineVariant }
}
