import QtQuick
import Ravo

// A failed load: the picture, what went wrong and "重試".
Item {
    id: view
    property string message
    signal retry()
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 0
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Ravo/assets/images/network.png"
            width: 150
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 300
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 16
            text: view.message
            font: Typography.titleMedium
            color: Theme.onSurface
        }
        Item { width: 1; height: 64 }
        Button {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "重試"
            fixedWidth: 120
            onClicked: view.retry()
        }
    }
}
