import QtQuick
import Ravo

// A figure (number large, unit small) that, when it changes, slides up and out while the
// new one slides up from below and fades in, over 500 ms.
Item {
    id: slide
    property string number
    property string unit
    property color color: Theme.onSurface
    property int numberSize: 24
    property int unitSize: 12

    implicitWidth: Math.max(current.implicitWidth, previous.implicitWidth)
    implicitHeight: current.implicitHeight
    clip: true

    // Number and unit change together: one slide for both, on the next turn. (A timer of
    // its own, not Qt.callLater, which may call into the item after it is gone.)
    onNumberChanged: settle.restart()
    onUnitChanged: settle.restart()
    Timer {
        id: settle
        interval: 0
        onTriggered: slide.swap()
    }
    Component.onCompleted: {
        current.number = number
        current.unit = unit
    }

    function swap() {
        if (current.number === number && current.unit === unit)
            return
        previous.number = current.number
        previous.unit = current.unit
        current.number = number
        current.unit = unit
        slideAnimation.restart()
    }

    component Figure: Row {
        property string number
        property string unit
        anchors.horizontalCenter: parent.horizontalCenter
        Text {
            text: parent.number
            color: slide.color
            font.family: Typography.family
            font.pixelSize: slide.numberSize
            font.weight: Font.DemiBold
        }
        Text {
            anchors.baseline: parent.children[0].baseline
            text: parent.unit
            color: slide.color
            font.family: Typography.family
            font.pixelSize: slide.unitSize
        }
    }

    Figure { id: previous; opacity: 0 }
    Figure { id: current }

    ParallelAnimation {
        id: slideAnimation
        NumberAnimation { target: current; property: "y"; from: slide.height; to: 0; duration: 500; easing.type: Easing.OutCubic }
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 500 }
        NumberAnimation { target: previous; property: "y"; from: 0; to: -slide.height; duration: 500; easing.type: Easing.OutCubic }
        NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: 500 }
    }
}
