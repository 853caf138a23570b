import QtQuick
import Ravo
import Ravo.Controllers

// "綁定電郵": the address, then the code mailed to it.
VcodeFormPage {
    required property EmailController controller
    form: controller
}
