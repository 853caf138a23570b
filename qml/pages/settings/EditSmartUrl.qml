import QtQuick
import Ravo
import Ravo.Controllers

// A new rule ("新增自定義規則") or a change to one ("編輯自定義規則"): its strategy and domain.
AppPage {
    id: page

    required property SmartUrlController controller
    readonly property int index: page.controller ? page.controller.editorIndex(Ui.routeArgument(page.route, "index")) : -1
    readonly property int strategy: page.controller?.strategySelection ?? 1
    title: page.index < 0 ? "新增自定義規則" : "編輯自定義規則"

    function save() {
        if (domain.validate())
            page.controller.submit(page.index, domain.text)
    }

    Column {
        width: parent.width
        SettingRow {
            objectName: "strategyRow"
            title: "策略"
            trailingText: page.controller?.strategyNames[page.strategy] ?? ""
            trailingColor: page.strategy === 1 ? Theme.primary : Theme.onSurface
            arrow: true
            onTapped: page.controller.openStrategyPicker()
        }
        Item {
            width: parent.width
            height: domain.height + 24
            TextInput {
                id: domain
                objectName: "domainInput"
                x: 16
                y: 16
                width: parent.width - 32
                label: "域名"
                hint: "例如：google.com"
                maxLength: 32
                autoFocus: true
                textInputAction: Qt.EnterKeyDone
                validator: (text) => page.controller.validateDomain(text)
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
                label: page.index < 0 ? "新增" : "確定"
                busy: page.controller?.saving ?? false
                onClicked: page.save()
            }
        }
    }

    Component.onCompleted: domain.text = page.controller.beginEdit(page.index)
}
