import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// "兌換碼": one reward code, sent in upper case; what it granted is shown in a dialog.
FormPage {
    required property RedeemForm controller
    form: controller

    explanation: [
        Text {
            Layout.topMargin: 8
            text: "兌換說明"
            font.pointSize: 12
            color: Theme.onSurface
        },
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "1.兌換碼為一串字母與數字的組合\n2.輸入正確的兌換碼後即可領取獎勵\n3.兌換成功後，可在“帳戶信息”中查看"
            font.pointSize: 12
            color: Theme.alpha(Theme.onSurface, 0.38)
        },
        Text {
            Layout.topMargin: 8
            text: "使用說明"
            font.pointSize: 12
            color: Theme.onSurface
        },
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "同一個兌換碼僅限兌換一次，不可重複兌換使用"
            font.pointSize: 12
            color: Theme.alpha(Theme.onSurface, 0.38)
        }
    ]
}
