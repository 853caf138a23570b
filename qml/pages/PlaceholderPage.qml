import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// Stands in for a screen that is not built yet: a page titled with its route.
Page {
    property var route
    title: route ? route.name : ""
    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: route ? route.name : ""
        }
    }
    Label {
        anchors.centerIn: parent
        text: route ? route.screen : ""
    }
}
