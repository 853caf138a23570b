import QtQuick
import Ravo

// The busy indicator with the state's text over its centre.
Item {
    id: status
    property real size: 180
    property real strokeWidth: 5
    property int pixelSize: 20
    property bool busy: false
    property string text

    implicitWidth: size
    implicitHeight: size

    ThreeArchedCircle {
        objectName: "busyCircle"
        anchors.centerIn: parent
        size: status.size
        strokeWidth: status.strokeWidth
        color: Theme.secondary
        animating: status.busy
    }
    Text {
        objectName: "statusText"
        anchors.centerIn: parent
        text: status.text
        font.family: Typography.family
        font.pixelSize: status.pixelSize
        color: Theme.onSurface
    }
}
