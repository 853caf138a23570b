import QtQuick
import Ravo
import Ravo.Controllers

// "帳戶信息": the account panel (following the profile live) and the menu entries, in
// three groups. The profile is fetched again every time the screen opens.
AppLoaderPage {
    id: page
    title: "帳戶信息"
    required property PersonalController controller

    loader: function (force) { return page.controller.startLoad(force) }
    builder: Component {
        Column {
            property var value
            width: page.width
            topPadding: 8
            bottomPadding: 16
            spacing: 8

            Column {
                objectName: "accountPanel"
                width: parent.width
                spacing: 8
                AppLogo {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 100
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6
                    CopyableText {
                        objectName: "accountNumber"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.controller?.account ?? ""
                        font: Typography.titleLarge
                    }
                    Image {
                        objectName: "levelBadge"
                        anchors.verticalCenter: parent.verticalCenter
                        source: page.controller?.badgeImage(page.controller.level, Theme.dark) ?? ""
                        visible: (page.controller?.badgeImage(page.controller.level, Theme.dark) ?? "").length > 0
                        height: 14
                        fillMode: Image.PreserveAspectFit
                        sourceSize.height: 28
                    }
                }
                Text {
                    objectName: "accountEmail"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: page.controller?.emailText ?? ""
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                }
            }

            Repeater {
                model: page.controller?.groups ?? []
                Column {
                    id: group
                    required property var modelData
                    x: 16
                    width: page.width - 32
                    topPadding: 8
                    Rectangle {
                        width: parent.width
                        height: entries.implicitHeight + 8
                        radius: 12
                        color: Theme.alpha(Theme.primary, Theme.dark ? 0.08 : 0.05)
                        Column {
                            id: entries
                            y: 4
                            width: parent.width
                            Repeater {
                                model: group.modelData
                                AppMenuItem {
                                    required property var modelData
                                    objectName: "entry " + modelData.title
                                    icon: modelData.icon
                                    title: modelData.title
                                    url: modelData.link
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
