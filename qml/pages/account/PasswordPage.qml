import QtQuick
import Ravo
import Ravo.Controllers

// "設置密碼" or "變更密碼", as the account has a password or not.
FormPage {
    required property PasswordController controller
    form: controller
}
