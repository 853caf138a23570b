import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// "綁定邀請碼": one code, bound once. A new account arrives here from the welcome screen
// and may skip it ("跳過") on to the home frame.
FormPage {
    required property InviterCodeForm controller
    form: controller

    explanation: [
        Text {
            Layout.topMargin: 8
            text: "使用說明"
            font.pointSize: 12
            color: Theme.onSurface
        },
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "1.邀請碼為一串字母與數字的組合\n2.綁定正確的邀請碼後再付費，邀請人和被邀請人才可獲得獎勵\n3.付費成功後，可在“帳戶信息”-“套餐”中查看獎勵\n4.邀請碼綁定後不可修改"
            font.pointSize: 12
            color: Theme.alpha(Theme.onSurface, 0.38)
        }
    ]
}
