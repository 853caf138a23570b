import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// "留言": a message to support on the ticket underneath, up to 500 characters.
AppPage {
    id: page
    title: "留言"
    required property TicketReplyForm controller

    SafeWidget {
        width: parent.width
        height: column.implicitHeight + 32
        ColumnLayout {
            id: column
            x: 16
            y: 8
            width: parent.width - 32
            spacing: 8

            TicketTextArea {
                objectName: "replyContent"
                Layout.fillWidth: true
                hint: "請輸入您的留言信息"
                maxLength: page.controller?.contentLimit ?? 500
                onEdited: (text) => page.controller.content = text
            }
            SubmitButton {
                Layout.topMargin: 16
                form: page.controller
            }
        }
    }
}
