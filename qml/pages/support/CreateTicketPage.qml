import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// "新建問題反饋": the problem type, a title of up to 32 characters and a description of up
// to 500. "提交" waits until both hold more than white space.
AppPage {
    id: page
    title: "新建問題反饋"
    required property NewTicketForm controller

    SafeWidget {
        width: parent.width
        height: column.implicitHeight + 32
        ColumnLayout {
            id: column
            x: 16
            y: 8
            width: parent.width - 32
            spacing: 8

            FieldLabel { text: "問題類型：" }
            SegmentedChoice {
                objectName: "ticketType"
                Layout.fillWidth: true
                options: page.controller?.types ?? []
                value: page.controller?.typeCode ?? ""
                onChosen: (code) => page.controller.typeCode = code
            }

            FieldLabel { text: "标题："; Layout.topMargin: 12 }
            TextInput {
                id: titleInput
                objectName: "titleInput"
                Layout.fillWidth: true
                hint: "請輸入問題標題"
                maxLength: page.controller?.titleLimit ?? 32
                onChanged: (text) => page.controller.title = text
            }
            Text {
                objectName: "titleCounter"
                Layout.alignment: Qt.AlignRight
                Layout.rightMargin: 12
                text: titleInput.text.length + "/" + titleInput.maxLength
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }

            FieldLabel { text: "問題描述："; Layout.topMargin: 4 }
            TicketTextArea {
                objectName: "contentInput"
                Layout.fillWidth: true
                hint: "請詳細描述您的問題"
                maxLength: page.controller?.contentLimit ?? 500
                onEdited: (text) => page.controller.content = text
            }

            SubmitButton {
                Layout.topMargin: 16
                form: page.controller
            }
        }
    }

    component FieldLabel: Text {
        font: Typography.titleSmall
        color: Theme.onSurface
    }
}
