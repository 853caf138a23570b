import QtQuick
import Ravo
import Ravo.Controllers

// "重置密碼" with an order paid earlier.
FormPage {
    required property OrderForgotPasswordController controller
    form: controller
}
