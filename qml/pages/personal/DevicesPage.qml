import QtQuick
import Ravo
import Ravo.Controllers

// "設備": the devices signed in to the account; any but this one may be signed out.
AppLoaderPage {
    id: page
    title: "設備"
    refreshable: true
    required property DevicesController controller

    loader: function (force) { return page.controller.startLoad(force) }
    builder: Component {
        Column {
            property var value
            width: page.width
            topPadding: 8
            bottomPadding: 16
            spacing: 12
            Repeater {
                model: page.controller?.devices ?? []
                Rectangle {
                    id: card
                    required property var modelData
                    objectName: "device " + modelData.id
                    x: 16
                    width: page.width - 32
                    height: 72
                    radius: 12
                    color: Theme.alpha(Theme.primary, Theme.dark ? 0.08 : 0.05)
                    Icon {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.modelData.icon
                        size: 32
                        color: Theme.primary
                    }
                    Column {
                        x: 64
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - x - (remove.visible ? remove.width + 24 : 16)
                        spacing: 4
                        Text {
                            width: parent.width
                            text: card.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Typography.titleMedium
                            color: Theme.onSurface
                        }
                        Text {
                            objectName: "activity"
                            text: card.modelData.current ? "此設備" : card.modelData.activity
                            font: Typography.bodySmall
                            color: card.modelData.current ? Theme.primary : Theme.onSurfaceVariant
                        }
                    }
                    Button {
                        id: remove
                        objectName: "deleteButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !card.modelData.current
                        filled: false
                        compact: true
                        text: "刪除"
                        onClicked: page.controller.terminate(card.modelData.id)
                    }
                }
            }
            EmptyView {
                objectName: "noDevices"
                visible: (page.controller?.devices ?? []).length === 0
                width: page.width
                height: 300
                what: "設備"
            }
        }
    }
}
