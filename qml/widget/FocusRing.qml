import QtQuick
import Ravo

// The Material 3 focus indicator around its parent while `shown`: 3 wide, in the secondary
// colour, 2 outside the shape.
Rectangle {
    property real shapeRadius: 0
    property bool shown: false

    z: 100
    anchors.fill: parent
    anchors.margins: -5
    radius: shapeRadius + 5
    color: "transparent"
    border.width: 3
    border.color: Theme.secondary
    visible: shown
}
