import QtQuick
import Ravo
import Ravo.Controllers

// "分應用代理": which applications the proxy treats apart. Leaving keeps a changed list and
// lets a live connection take it up.
AppLoaderPage {
    id: page
    title: "分應用代理"

    required property ProxyAppController controller

    loader: (force) => page.controller.startLoad()
    leading: leave

    Component {
        id: leave
        IconButton {
            objectName: "leaveButton"
            name: "arrow_back"
            onClicked: page.controller.close()
        }
    }

    builder: Component {
        Column {
            property var value
            SettingRow {
                objectName: "selectAllRow"
                title: page.controller.selectAllText
                onTapped: page.controller.toggleAll()
                Icon {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: !page.controller.allAlike ? "indeterminate_check_box"
                          : page.controller.selectAll ? "check_box_outline_blank" : "check_box"
                    color: Theme.primary
                }
            }
            Repeater {
                model: page.controller.apps
                SettingRow {
                    required property var modelData
                    required property int index
                    title: modelData.id
                    onTapped: page.controller.toggle(index)
                    Icon {
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData.selected ? "check_box" : "check_box_outline_blank"
                        color: Theme.primary
                    }
                }
            }
        }
    }
}
