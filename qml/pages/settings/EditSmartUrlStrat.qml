import QtQuick
import Ravo
import Ravo.Controllers

// "策略": direct or proxy for the rule being edited. It stays open until the user goes back.
AppPage {
    id: page
    title: "策略"

    required property SmartUrlController controller

    Column {
        width: parent.width
        Repeater {
            model: page.controller?.strategyNames ?? []
            RadioRow {
                required property string modelData
                required property int index
                objectName: "strategy" + index
                text: modelData
                checked: page.controller.strategySelection === index
                onTapped: if (!checked) page.controller.strategySelection = index
            }
        }
    }
}
