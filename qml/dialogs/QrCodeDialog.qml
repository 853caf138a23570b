import QtQuick
import Ravo

// The payment's QR code as large as the window allows, on a plain ground; a tap anywhere
// closes it.
Item {
    id: dialog
    property RouteEntry route
    readonly property var payment: route ? route.payload : null

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }
    QrCode {
        objectName: "fullQrCode"
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height) - 64
        height: width
        text: dialog.payment ? dialog.payment.qrText : ""
        color: Theme.dark ? Theme.onTertiary : Theme.tertiary
        background: Theme.dark ? Theme.onSurface : Theme.surface
        margin: 16
    }
    MouseArea {
        anchors.fill: parent
        onClicked: Dialogs.dismiss(dialog.route)
    }
}
