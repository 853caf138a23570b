import QtQuick
import Ravo
import Ravo.Controllers

// "支援服務": the FAQ, the contacts the service names (or those stored at the last visit),
// tickets and, for a paid plan, the network test. Each row opens its address, or copies
// it with "已複製" when it may not or cannot be opened.
AppLoaderPage {
    id: page
    title: "支援服務"
    required property SupportController controller

    loader: function (force) { return page.controller.startLoad() }
    builder: Component {
        Column {
            property var value
            topPadding: 8
            Repeater {
                model: page.controller?.entries ?? []
                AppMenuItem {
                    required property var modelData
                    objectName: modelData.name
                    icon: modelData.icon
                    title: modelData.title
                    subtitle: modelData.subtitle
                    url: modelData.url
                    onTapped: Ui.copy(modelData.copy, true)
                }
            }
        }
    }
}
