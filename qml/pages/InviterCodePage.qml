import QtQuick
import QtQuick.Layouts
import Ravo.Core
import Ravo.Account
import Ravo

// "綁定邀請碼": one code, bound once. A new account arrives here from the welcome screen
// and may skip it ("跳過") on to the home frame.
AppPage {
    id: page
    title: "綁定邀請碼"

    InviterCodeForm {
        id: form
        welcome: page.route ? page.route.name === "/welcome/inviter_code" : false
    }
    readonly property bool open: form.boundCode.length === 0 && !form.busy

    function submit() {
        if (code.validate())
            form.submit(code.text)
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
                initialValue: form.boundCode
                maxLength: 16
                enabled: form.boundCode.length === 0
                textInputAction: Qt.EnterKeyDone
                validator: (text) => form.validate(text)
                onSubmitted: page.submit()
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                Button {
                    objectName: "skipButton"
                    visible: form.welcome
                    text: "跳過"
                    filled: false
                    onClicked: form.skip()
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
