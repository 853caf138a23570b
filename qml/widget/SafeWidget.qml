import QtQuick

// Centres its content and limits it to 450 wide.
Item {
    id: safe
    default property alias content: box.data
    property real maxWidth: 450

    Item {
        id: box
        width: Math.min(safe.width, safe.maxWidth)
        height: safe.height
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
