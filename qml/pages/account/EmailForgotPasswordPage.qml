import QtQuick
import Ravo
import Ravo.Controllers

// "通過電郵找回密碼": a code mailed to the bound address, then the new password.
VcodeFormPage {
    required property EmailForgotPasswordController controller
    form: controller
}
