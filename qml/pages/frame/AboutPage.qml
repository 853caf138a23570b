import QtQuick
import Ravo

// About the product: the agreements and the update check.
AppListPage {
    id: page
    title: "關於產品"

    Column {
        width: page.width
        topPadding: 8
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            bottomPadding: 24
            AppLogo {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 72
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: App.title + " v" + Ui.version
                font: Typography.titleMedium
                color: Theme.onSurface
            }
        }
        SafeWidget {
            width: parent.width
            height: rows.height
            Column {
                id: rows
                width: parent.width
                AppMenuItem { icon: "privacy_tip"; title: "隱私協議"; url: "ravo:///protocols/private" }
                AppMenuItem { icon: "description"; title: "用戶協議"; url: "ravo:///protocols/service" }
                AppMenuItem {
                    objectName: "checkUpdate"
                    icon: "system_update"
                    title: "檢查更新"
                    onTapped: Ui.checkForUpdates()
                }
            }
        }
    }
}
