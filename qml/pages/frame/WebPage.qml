import QtQuick
import Ravo

// Web pages open in the browser here (this build has no web view): the address and a
// button that opens it.
AppListPage {
    id: page
    readonly property string url: route ? route.param("url") : ""
    title: route && route.param("title") !== "" ? route.param("title") : "網頁"

    SafeWidget {
        width: page.width
        height: column.height
        Column {
            id: column
            width: parent.width
            padding: 24
            spacing: 24
            Text {
                width: parent.width - 48
                text: page.url.length > 0 ? page.url : "沒有網址"
                font: Typography.bodyLarge
                color: Theme.onSurfaceVariant
                wrapMode: Text.WrapAnywhere
            }
            Button {
                width: parent.width - 48
                text: "在瀏覽器中打開"
                enabled: page.url.length > 0
                onClicked: Ui.openLink(page.url)
            }
        }
    }
}
