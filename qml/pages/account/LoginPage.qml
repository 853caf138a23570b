import QtQuick
import Ravo
import Ravo.Controllers

// "帳號登錄": account number or e-mail and password; "忘記帳號或密碼？" leads to recovery.
FormPage {
    required property LoginController controller
    form: controller
}
