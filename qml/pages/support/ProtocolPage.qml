import QtQuick
import Ravo
import Ravo.Controllers

// An agreement ("用戶協議", "隱私協議"): its sections one after another, each title in large
// type over its text.
AppLoaderPage {
    id: page
    title: page.controller?.title ?? ""
    required property AgreementController controller

    loader: function (force) { return page.controller.startLoad() }
    builder: Component {
        Column {
            property var value
            width: page.width
            padding: 16
            topPadding: 0
            bottomPadding: 32
            spacing: 8
            Repeater {
                model: page.controller?.sections ?? []
                Column {
                    required property var modelData
                    width: page.width - 32
                    spacing: 8
                    bottomPadding: 12
                    Text {
                        width: parent.width
                        text: modelData.title
                        font: Typography.titleLarge
                        color: Theme.onSurface
                        wrapMode: Text.Wrap
                    }
                    Text {
                        width: parent.width
                        text: modelData.content
                        font: Typography.bodyMedium
                        color: Theme.onSurface
                        opacity: 0.7
                        wrapMode: Text.Wrap
                        lineHeight: 1.3
                    }
                }
            }
        }
    }
}
