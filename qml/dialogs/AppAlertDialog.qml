import QtQuick
import QtQuick as QQ
import QtQuick.Controls
import Ravo

// A modal question: title, body and up to two buttons (cancel, then confirm). Enter
// confirms (or, without a confirm button, takes the one there is); Tab walks the buttons.
FocusScope {
    id: dialog
    property RouteEntry route
    readonly property var model: route ? route.payload : null

    Keys.onReturnPressed: dialog.confirm()
    Keys.onEnterPressed: dialog.confirm()
    function confirm() {
        if (dialog.model?.hasOk ?? false)
            dialog.model.ok()
        else
            dialog.model?.cancel()
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(dialog.width - 48, 560)
        height: column.implicitHeight
        radius: 28
        color: Theme.dark ? Qt.lighter(Theme.surface, 1.35) : Theme.surface
        border.color: Theme.outlineVariant
        border.width: Theme.dark ? 0 : 1
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.model ? dialog.model.title : ""

        // Swallows taps so they do not reach the scrim below.
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            width: parent.width
            topPadding: 24
            bottomPadding: 16
            spacing: 16

            Text {
                x: 24
                width: parent.width - 48
                visible: text.length > 0
                text: dialog.model ? dialog.model.title : ""
                font: Typography.headlineSmall
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
            Item {
                id: body
                readonly property var pad: dialog.model && dialog.model.hasPadding ? dialog.model.padding
                                                                                     : Qt.rect(24, 0, 24, 0)
                width: parent.width
                height: content.item ? (content.item as Item).implicitHeight + pad.y + pad.height : 0
                QQ.Loader {
                    id: content
                    x: body.pad.x
                    y: body.pad.y
                    width: parent.width - body.pad.x - body.pad.width
                    sourceComponent: dialog.model && dialog.model.contentComponent.toString().length > 0 ? custom : plain
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 16
                spacing: 8
                DialogButton {
                    text: dialog.model ? dialog.model.cancelLabel : ""
                    onClicked: dialog.model.cancel()
                }
                DialogButton {
                    visible: dialog.model ? dialog.model.hasOk : false
                    text: dialog.model ? dialog.model.okLabel : ""
                    onClicked: dialog.model.ok()
                }
            }
        }
    }

    Component {
        id: plain
        Text {
            text: dialog.model ? dialog.model.text : ""
            textFormat: Text.PlainText // service texts (release notes ...) are never markup
            font: Typography.bodyMedium
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }
    Component {
        id: custom
        QQ.Loader {
            Component.onCompleted: setSource(dialog.model.contentComponent, dialog.model.contentProperties)
        }
    }

    component DialogButton: Pressable {
        id: button
        implicitWidth: contentItem.implicitWidth + 24
        implicitHeight: 40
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
            opacity: (button.pressed || button.visualFocus) ? 0.12 : button.hovered ? 0.08 : 0
        }
    }
}
