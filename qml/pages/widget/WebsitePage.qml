import QtQuick
import QtQuick.Controls
import Ravo
import Ravo.Controllers

// The website shortcuts as a bottom sheet: at most 80 % of the window high, rounded top
// corners, a close button, and the sites four to a row.
Item {
    id: sheet
    property RouteEntry route
    // The websites and their flow (WebsiteSheet).
    readonly property var sheetModel: route ? route.payload : null

    Rectangle {
        id: panel
        objectName: "websiteSheet"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 600)
        height: Math.min(sheet.height * 0.8, 72 + grid.contentHeight + 24)
        radius: 25
        color: Theme.dark ? Qt.lighter(Theme.surface, 1.35) : Theme.surface

        // Square bottom corners under the rounded top ones.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
        // Taps inside the sheet do not reach the scrim.
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 32
            height: 4
            radius: 2
            color: Theme.outlineVariant
        }
        IconButton {
            objectName: "closeSheet"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 8
            name: "close"
            onClicked: Dialogs.dismiss(sheet.route)
        }
        GridView {
            id: grid
            anchors.fill: parent
            anchors.topMargin: 64
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.bottomMargin: 12
            clip: true
            cellWidth: width / 4
            cellHeight: cellWidth
            model: sheet.sheetModel ? sheet.sheetModel.websites : null
            delegate: WebsiteTile {
                required property int index
                width: grid.cellWidth
                height: grid.cellHeight
                onTapped: sheet.sheetModel.openWebsite(index)
            }
        }
    }
}
