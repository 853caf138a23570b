import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// The menu behind the home screen, a Material 3 drawer surface in either theme: who is
// signed in, where to go, and signing out (or switching account when no password is set).
Rectangle {
    id: menu
    property RouteEntry route
    required property HomeController controller
    readonly property UserService user: controller?.user ?? null
    color: Theme.surfaceVariant

    function close() {
        menu.controller.drawerOpen = false
    }

    ColumnLayout {
        width: parent.width * 0.75
        height: parent.height
        spacing: 0

        RowLayout {
            Layout.topMargin: 48
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 24
            spacing: 12
            AppLogo {
                size: 48
                background: Theme.primary
                foreground: Theme.onPrimary
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                CopyableText {
                    objectName: "username"
                    text: menu.user?.username ?? ""
                    notify: false
                    font: Typography.titleSmall
                    color: Theme.onSurface
                }
                Text {
                    objectName: "email"
                    text: menu.user?.email || "未綁定電郵"
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }
        }

        Column {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 4
            MenuRow { icon: "dns"; title: "線路列表"; url: "ravo:///nodes" }
            MenuRow { icon: "shopping_cart"; title: "購買套餐"; url: "ravo:///plans" }
            Rectangle {
                x: 16
                width: parent.width - 32
                height: 1
                color: Theme.outline
                opacity: 0.4
            }
            MenuRow { icon: "person"; title: "帳戶信息"; url: "ravo:///personal" }
            MenuRow { icon: "share"; title: "分享好友"; url: "ravo:///share" }
            MenuRow {
                objectName: "officialSite"
                icon: "language"
                title: "官方網站"
                url: menu.controller?.config.officialUrl ?? ""
                visible: url.length > 0
            }
            MenuRow { icon: "support_agent"; title: "支援服務"; url: "ravo:///support" }
            MenuRow { icon: "settings"; title: "應用設置"; url: "ravo:///settings" }
            MenuRow { icon: "info"; title: "关于產品"; url: "ravo:///about" }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 16
            Layout.bottomMargin: 24
            AbstractButton {
                id: footerButton
                objectName: "accountButton"
                readonly property bool signOut: menu.user?.passwordSet ?? false
                text: signOut ? "登出" : "切換帳號"
                implicitWidth: contentItem.implicitWidth + 24
                implicitHeight: 40
                hoverEnabled: true
                contentItem: Text {
                    text: footerButton.text
                    font: Typography.labelLarge
                    color: Theme.primary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 20
                    color: Theme.primary
                    opacity: footerButton.pressed ? 0.16 : footerButton.hovered ? 0.08 : 0
                }
                onClicked: {
                    if (signOut) {
                        menu.controller.logout()
                    } else {
                        menu.close()
                        Navigator.go("/login")
                    }
                }
            }
            Item { Layout.fillWidth: true }
            Text {
                text: "v" + Ui.version
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
    }

    component MenuRow: AppMenuItem {
        color: Theme.onSurfaceVariant
        onActivated: menu.close()
    }
}
