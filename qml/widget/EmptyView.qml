import QtQuick
import Ravo

// Nothing to show: the empty picture and "暫無" followed by what is missing.
Item {
    id: empty
    property string what: "數據"
    property string text: "暫無" + what
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 16
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Ravo/assets/images/empty.png"
            width: 150
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 300
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.text
            font.family: Typography.family
            font.pixelSize: 16
            color: Theme.onSurfaceVariant
        }
    }
}
