import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// The frame of the forms that mail a code (a VcodeFormModel in C++): the address inputs,
// the code inputs, the help text ending in the send link ("發送驗證碼", then the seconds
// left, then "再次發送") and the primary button. A page is one line of QML, as with FormPage.
//
// Inputs are named "formInput0" ... and "codeInput0" ...; the link "sendLink", the button
// "primaryButton".
AppPage {
    id: frame
    required property VcodeFormModel form

    title: frame.form?.title ?? ""

    SafeWidget {
        width: parent.width
        height: column.implicitHeight + 32
        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 20

            Repeater {
                // A count, not the list itself: the inputs read their field through the
                // form, so nothing holds the list once the form is gone.
                model: frame.form?.fields.length ?? 0
                FormInput {
                    required property int index
                    objectName: "formInput" + index
                    Layout.fillWidth: true
                    formField: frame.form?.fields[index] ?? null
                    enabled: !(frame.form?.loading ?? true)
                    last: index === (frame.form?.fields.length ?? 0) - 1
                }
            }
            Repeater {
                // A count, not the list itself: the inputs read their field through the
                // form, so nothing holds the list once the form is gone.
                model: frame.form?.codeFields.length ?? 0
                FormInput {
                    id: codeInput
                    required property int index
                    objectName: "codeInput" + index
                    Layout.fillWidth: true
                    formField: frame.form?.codeFields[index] ?? null
                    enabled: !(frame.form?.loading ?? true)
                    last: index === (frame.form?.codeFields.length ?? 0) - 1
                    onSubmitted: if (last) frame.form?.submit()

                    // A code is on its way: the cursor waits in the first code input.
                    Connections {
                        target: frame.form
                        function onCodeFocusRequested() {
                            if (codeInput.index === 0)
                                codeInput.field.forceActiveFocus()
                        }
                    }
                }
            }
            // The help text's last line ends in the send link.
            Column {
                id: help
                readonly property var lines: (frame.form?.helpText ?? "").split("\n")
                Layout.fillWidth: true
                spacing: 4
                Text {
                    width: parent.width
                    text: help.lines.slice(0, -1).join("\n")
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                    lineHeight: 1.2
                }
                Row {
                    Text {
                        text: help.lines[help.lines.length - 1]
                        font: Typography.bodyMedium
                        color: Theme.onSurfaceVariant
                    }
                    FormLink {
                        objectName: "sendLink"
                        text: frame.form?.sendLabel ?? ""
                        active: frame.form?.sendActive ?? false
                        onClicked: frame.form?.send()
                    }
                }
            }
            FormButton {
                objectName: "primaryButton"
                Layout.topMargin: 8
                form: frame.form
            }
        }
    }
}
