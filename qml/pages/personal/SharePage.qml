import QtQuick
import Ravo
import Ravo.Controllers

// "分享好友": the user's invitation code and figures, the invitation link as a QR code,
// "分享" with the platform's share facility, and how the programme works.
AppLoaderPage {
    id: page
    title: "分享好友"
    required property ShareController controller

    loader: function (force) { return page.controller.startLoad(force) }
    builder: Component {
        Column {
            property var value
            width: page.width
            topPadding: 16
            bottomPadding: 24
            spacing: 16

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24
                Figure {
                    caption: "邀请码"
                    CopyableText {
                        objectName: "inviteCode"
                        text: page.controller?.inviteCode ?? ""
                        notice: "邀请码已複製"
                        font.pointSize: 30
                        color: Theme.primary
                    }
                }
                Figure {
                    caption: "邀请人數"
                    Text {
                        objectName: "inviteUsers"
                        text: page.controller?.inviteUsers ?? 0
                        font.pointSize: 30
                        color: Theme.onSurface
                    }
                }
                Figure {
                    caption: "獎勵天數"
                    Text {
                        objectName: "rewards"
                        text: page.controller?.rewards ?? 0
                        font.pointSize: 30
                        color: Theme.onSurface
                    }
                }
            }

            QrCode {
                objectName: "qrCode"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                height: 200
                text: page.controller?.url ?? ""
                // Scanners want dark modules on a light ground, in either theme.
                color: Theme.dark ? Theme.onSecondary : Theme.secondary
                background: Theme.dark ? Theme.onSurface : Theme.surface
                margin: 8
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "掃二維碼即可下载安装包"
                font.pointSize: 12
                color: Theme.alpha(Theme.onSurface, 0.38)
            }
            Button {
                id: shareButton
                objectName: "shareButton"
                anchors.horizontalCenter: parent.horizontalCenter
                fixedWidth: 200
                text: "分享"
                onClicked: {
                    const corner = shareButton.mapToGlobal(0, 0)
                    page.controller.share(Qt.rect(corner.x, corner.y, shareButton.width, shareButton.height))
                }
            }

            Column {
                x: 24
                width: page.width - 48
                spacing: 8
                Text { text: "邀請步驟"; font: Typography.titleMedium; color: Theme.onSurface }
                Repeater {
                    model: ["◆ TA通過您的邀請連結或者掃碼下載應用程式", "◆ TA安裝並註冊", "◆ TA綁定您的邀請碼"]
                    Text {
                        required property string modelData
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: modelData
                        font: Typography.bodyMedium
                        color: Theme.onSurfaceVariant
                    }
                }
                Text { topPadding: 8; text: "獎勵規則"; font: Typography.titleMedium; color: Theme.onSurface }
                Text {
                    objectName: "rules"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: page.controller?.rules ?? ""
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }

    // A large figure over its caption.
    component Figure: Column {
        id: figure
        property string caption
        default property alias content: slot.data
        spacing: 4
        Item {
            id: slot
            anchors.horizontalCenter: parent.horizontalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: figure.caption
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
        }
    }
}
