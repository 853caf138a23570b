import QtQuick
import Ravo
import Ravo.Controllers

// "重置密碼" for the address the code was confirmed for.
FormPage {
    required property NewEmailForgotPasswordController controller
    form: controller
}
