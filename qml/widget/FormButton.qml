import QtQuick
import Ravo
import Ravo.Controllers

// A form's primary button: its label, or a small wave of dots while the action runs.
Button {
    id: button
    required property FormModel form
    text: (button.form?.loading ?? false) ? "" : button.form?.primaryLabel ?? ""
    enabled: button.form?.primaryEnabled ?? false
    onClicked: button.form?.submit()

    WaveDots {
        anchors.centerIn: parent
        size: 28
        color: Theme.primary
        visible: button.form?.loading ?? false
    }
}
