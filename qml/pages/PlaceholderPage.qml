import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// Stands in for a screen that is not built yet: a page titled with its route.
Page {
    id: page
    property var route
    title: route ? route.name : ""
    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: page.route ? page.route.name : ""
        }
    }
    Label {
        anchors.centerIn: parent
        text: page.route ? page.route.screen : ""
    }
}
