import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ravo.Core

// Shown while the first screen is chosen: logo and product name, centred.
Item {
    id: page
    property var route

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width, 450)
        spacing: 16

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Ravo/assets/images/logo.svg"
            width: 100
            height: 100
            sourceSize: Qt.size(200, 200)
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: App.title
            font.pixelSize: 36
            color: page.Material.foreground
        }
    }

    Component.onCompleted: FirstScreen.check()
}
