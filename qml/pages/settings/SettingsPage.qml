import QtQuick
import Ravo
import Ravo.Controllers

// "應用設置": the proxy mode, the SOCKS5 port and the custom rules, the dark theme, starting
// at login and connecting when started and, when the service offers websites, the website
// shortcuts.
AppPage {
    id: page
    title: "應用設置"

    required property SettingsController controller
    readonly property bool modeLocked: page.controller?.wintunMode ?? false

    Column {
        width: parent.width

        SettingHeader { text: "代理設置" }
        SettingRow {
            objectName: "smartRow"
            title: "智能代理"
            subtitle: "又快又省心"
            hasSwitch: true
            checked: page.controller?.smartMode ?? false
            enabled: !page.modeLocked
            onTapped: page.controller.setProxyMode()
        }
        SettingRow {
            objectName: "globalRow"
            title: "全局代理"
            subtitle: "代理所有流量，安全性更強，但訪問中國大陸網站可能變慢"
            hasSwitch: true
            checked: !(page.controller?.smartMode ?? true)
            enabled: !page.modeLocked
            onTapped: page.controller.setProxyMode()
        }
        SettingRow {
            objectName: "socksPortRow"
            title: "Socks5端口"
            trailingText: page.controller?.socksPortText ?? ""
            trailingColor: (page.controller?.socksPortLive ?? false) ? Theme.primary : Theme.alpha(Theme.onSurface, 0.38)
            arrow: true
            onTapped: page.controller.openSocksPort()
        }
        SettingRow {
            objectName: "smartUrlRow"
            title: "智能代理自定義規則"
            arrow: true
            onTapped: page.controller.openSmartUrl()
        }

        SettingHeader { text: "主題設置" }
        SettingRow {
            objectName: "darkRow"
            title: "深色主題"
            subtitle: "應用使用深色主題顏色"
            hasSwitch: true
            checked: Theme.dark
            onTapped: App.darkTheme = !Theme.dark
        }

        SettingHeader { text: "啟動設置" }
        SettingRow {
            objectName: "launchAtLoginRow"
            visible: page.controller?.loginItemShown ?? false
            title: "開機時啟動"
            subtitle: "登入系統後自動啟動，並隱藏到系統托盤"
            hasSwitch: true
            checked: page.controller?.launchAtLogin ?? false
            onTapped: page.controller.setLaunchAtLogin(!page.controller.launchAtLogin)
        }
        SettingRow {
            objectName: "connectOnStartRow"
            title: "啟動後自動連線"
            subtitle: "應用啟動後自動連線到目前線路"
            hasSwitch: true
            checked: page.controller?.connectOnStart ?? false
            onTapped: page.controller.setConnectOnStart(!page.controller.connectOnStart)
        }

        SettingHeader { text: "顯示設置" }
        SettingRow {
            objectName: "websiteRow"
            visible: page.controller?.websiteRowShown ?? false
            title: "網站導航"
            hasSwitch: true
            checked: page.controller?.websiteNav ?? true
            onTapped: page.controller.setWebsiteNav(!page.controller.websiteNav)
        }
        SettingRow {
            objectName: "notificationRow"
            visible: page.controller?.notificationShown ?? false
            title: "連線狀態"
            subtitle: "連線中斷、恢復或失敗時發出通知"
            hasSwitch: true
            checked: page.controller?.connNotification ?? false
            onTapped: page.controller.setConnNotification(!page.controller.connNotification)
        }
    }
}
