import QtQuick
import Ravo
import Ravo.Controllers

// "Socks5端口設置": automatic, or a fixed port for programs pointed at the local client.
AppPage {
    id: page
    title: "Socks5端口設置"

    required property SocksPortForm controller
    readonly property bool automatic: page.controller?.automatic ?? true

    function save() {
        if (page.automatic || port.validate())
            page.controller.save()
    }

    Column {
        width: parent.width
        RadioRow {
            objectName: "automaticRow"
            text: "自動"
            checked: page.automatic
            onTapped: page.controller.automatic = true
        }
        RadioRow {
            objectName: "customRow"
            text: "自定義"
            checked: !page.automatic
            onTapped: page.controller.automatic = false
        }
        Item {
            width: parent.width
            height: port.height + 16
            visible: !page.automatic
            TextInput {
                id: port
                objectName: "portInput"
                x: 16
                y: 8
                width: parent.width - 32
                label: "端口"
                hint: "端口範圍：1024～65535"
                maxLength: 5
                initialValue: page.controller?.portText ?? ""
                autoFocus: (page.controller?.portText ?? "").length > 0
                textInputAction: Qt.EnterKeyDone
                // The field's text is what is checked, whatever order the edits arrived in.
                validator: (text) => {
                    page.controller.portText = text
                    return page.controller.validate()
                }
                onChanged: (text) => page.controller.portText = text
                onSubmitted: page.save()
            }
        }
        Item {
            width: parent.width
            height: 80
            BusyButton {
                objectName: "saveButton"
                x: 16
                y: 16
                width: parent.width - 32
                label: "確定"
                busy: page.controller?.saving ?? false
                onClicked: page.save()
            }
        }
    }
}
