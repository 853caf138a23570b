import QtQuick
import Ravo
import Ravo.Controllers

// "找回帳號": an order paid earlier signs its account in.
FormPage {
    required property OrderForgotAccountController controller
    form: controller
}
