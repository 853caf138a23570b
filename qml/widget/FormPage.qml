import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// The frame of every form (a FormModel in C++ holds its state and rules): the inputs, an
// optional explanation, an optional link, the primary button (a wave of dots while its
// action runs) and an optional secondary button beside it. A page is one line of QML:
//
//     FormPage {
//         property RouteEntry route
//         required property LoginController controller
//         form: controller
//     }
//
// Inputs are named "formInput0", "formInput1" ...; the buttons "primaryButton" and
// "secondaryButton", the link "formLink".
AppPage {
    id: frame
    required property FormModel form
    // Shown under the inputs.
    property alias explanation: extra.data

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
                    enabled: frame.form?.editable ?? false
                    last: index === (frame.form?.fields.length ?? 0) - 1
                    onSubmitted: if (last) frame.form?.submit()
                }
            }
            ColumnLayout {
                id: extra
                Layout.fillWidth: true
                spacing: 8
                visible: children.length > 0
            }
            FormLink {
                objectName: "formLink"
                visible: text.length > 0
                text: frame.form?.linkText ?? ""
                active: !(frame.form?.loading ?? true)
                onClicked: frame.form?.pressLink()
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 16
                Button {
                    objectName: "secondaryButton"
                    visible: text.length > 0
                    text: frame.form?.secondaryLabel ?? ""
                    filled: false
                    onClicked: frame.form?.pressSecondary()
                }
                FormButton {
                    objectName: "primaryButton"
                    form: frame.form
                }
            }
        }
    }
}
