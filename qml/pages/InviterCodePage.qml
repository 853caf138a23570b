import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// "綁定邀請碼": one code, bound once. A new account arrives here from the welcome screen
// and may skip it ("跳過") on to the home frame.
AppPage {
    id: page
    title: "綁定邀請碼"

    required property InviterCodeForm controller
    readonly property bool open: (page.controller?.boundCode ?? "x").length === 0 && !page.controller.busy

    function submit() {
        if (code.validate())
            page.controller.submit(code.text)
    }

    SafeWidget {
        width: parent.width
        height: column.implicitHeight + 32
        ColumnLayout {
            id: column
            x: 24
            y: 16
            width: parent.width - 48
            spacing: 16

            TextInput {
                id: code
                objectName: "inviterCode"
                Layout.fillWidth: true
                label: "邀請碼"
                initialValue: page.controller?.boundCode ?? ""
                maxLength: 16
                enabled: (page.controller?.boundCode ?? "x").length === 0
                textInputAction: Qt.EnterKeyDone
                validator: (text) => page.controller.validate(text)
                onSubmitted: page.submit()
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                Button {
                    objectName: "skipButton"
                    visible: page.controller?.welcome ?? false
                    text: "跳過"
                    filled: false
                    onClicked: page.controller.skip()
                }
                Button {
                    objectName: "bindButton"
                    text: "綁定"
                    enabled: page.open
                    onClicked: page.submit()
                }
            }
            Text {
                Layout.topMargin: 8
                text: "使用說明"
                font.pointSize: 12
                color: Theme.onSurface
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "1.邀請碼為一串字母與數字的組合\n2.綁定正確的邀請碼後再付費，邀請人和被邀請人才可獲得獎勵\n3.付費成功後，可在“帳戶信息”-“套餐”中查看獎勵\n4.邀請碼綁定後不可修改"
                font.pointSize: 12
                color: Theme.alpha(Theme.onSurface, 0.38)
            }
        }
    }
}
