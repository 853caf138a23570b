import QtQuick
import QtQuick.Controls
import Ravo

// The download of an in-application upgrade: title, a bar with the percentage under it
// on the right, and one button ("取消" while it runs, "關閉" afterwards). Only the button
// closes it.
Item {
    id: dialog
    property RouteEntry route
    readonly property var model: route ? route.payload : null

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(dialog.width - 48, 400)
        height: column.implicitHeight
        radius: 28
        color: Theme.dark ? Qt.lighter(Theme.surface, 1.35) : Theme.surface
        border.color: Theme.outlineVariant
        border.width: Theme.dark ? 0 : 1

        // Swallows taps so they do not reach the scrim below.
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            width: parent.width
            topPadding: 24
            bottomPadding: 16
            spacing: 16

            Text {
                objectName: "progressTitle"
                x: 24
                width: parent.width - 48
                text: dialog.model ? dialog.model.title : ""
                font: Typography.headlineSmall
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
            Column {
                objectName: "progressContent"
                x: 24
                width: parent.width - 48
                spacing: 8
                visible: dialog.model ? dialog.model.showContent : false
                ProgressBar {
                    objectName: "progressBar"
                    width: parent.width
                    from: 0
                    to: 1
                    value: dialog.model ? dialog.model.progress : 0
                    indeterminate: dialog.model ? dialog.model.indeterminate : false
                }
                Text {
                    objectName: "progressPercent"
                    width: parent.width
                    horizontalAlignment: Text.AlignRight
                    text: dialog.model ? dialog.model.percentText : ""
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }
            AbstractButton {
                id: button
                objectName: "progressButton"
                anchors.right: parent.right
                anchors.rightMargin: 16
                implicitWidth: contentItem.implicitWidth + 24
                implicitHeight: 40
                text: dialog.model ? dialog.model.buttonText : ""
                onClicked: dialog.model.pressButton()
                contentItem: Text {
                    text: button.text
                    font: Typography.labelLarge
                    color: Theme.primary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 20
                    color: Theme.primary
                    opacity: button.pressed ? 0.16 : button.hovered ? 0.08 : 0
                }
            }
        }
    }
}
