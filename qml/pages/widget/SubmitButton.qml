import QtQuick
import QtQuick.Layouts
import Ravo

// "提交" of a ticket form: usable only when the form can be sent; while it is being sent
// the label gives way to the waiting dots.
Button {
    id: button
    // A TicketForm (NewTicketForm or TicketReplyForm).
    property var form
    objectName: "submitTicket"
    Layout.fillWidth: true
    text: (form?.submitting ?? false) ? "" : "提交"
    enabled: form?.canSubmit ?? false
    onClicked: form.submit()

    WaveDots {
        anchors.centerIn: parent
        size: 24
        visible: button.form?.submitting ?? false
        color: Theme.alpha(Theme.onSurface, 0.38)
    }
}
