import QtQuick
import Ravo
import Ravo.Controllers

// One input of a form frame (FormPage, VcodeFormPage), drawn by TextInput over its
// FormField: the field holds the text and, once the form asked for it, the message under it.
TextInput {
    id: input
    required property FormField formField
    // "done" on the last input of its group, "next" on the others.
    property bool last: false

    label: formField?.label ?? ""
    hint: formField?.hint ?? ""
    maxLength: formField?.maxLength ?? 32767
    password: formField?.password ?? false
    autoFocus: formField?.autoFocus ?? false
    controller: formField
    textInputAction: last ? Qt.EnterKeyDone : Qt.EnterKeyNext
    // The same rule the field applies, for the re-check on each edit after a message.
    validator: (text) => input.formField?.check(text) ?? ""

    // The form's press shows the messages; keep the drawn one in step with the field.
    Binding {
        target: input
        property: "errorText"
        value: input.formField?.errorText ?? ""
    }
}
