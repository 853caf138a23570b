import QtQuick
import Ravo

// "帳號及密碼": the three ways back into an account.
AppListPage {
    title: "帳號及密碼"

    AppMenuItem { objectName: "forgotAccountByOrder"; icon: "person_outline"; title: "通過訂單找回帳號"; url: "ravo:///forgot/account_by_order" }
    AppMenuItem { objectName: "forgotPasswordByOrder"; icon: "receipt"; title: "通過訂單重置密碼"; url: "ravo:///forgot/password_by_order" }
    AppMenuItem { objectName: "forgotPasswordByEmail"; icon: "email"; title: "通過電郵重置密碼"; url: "ravo:///forgot/password_by_email" }
}
