import QtQuick
import Ravo

// A single-choice segmented control: `options` [{label, code}], each segment an equal share
// of the width; the chosen one is filled, and checked where the mark fits beside its label
// inside the segment's padding.
Item {
    id: control
    property var options: []
    property string value
    signal chosen(string code)

    // Wide enough for every label with its mark and padding.
    implicitWidth: control.options.length
                   * (Math.max(0, ...control.options.map(option => metrics.advanceWidth(option.label))) + 48)
    implicitHeight: 40

    FontMetrics {
        id: metrics
        font: Typography.labelLarge
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: control.options
            Item {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: modelData.code === control.value
                readonly property bool first: index === 0
                readonly property bool last: index === control.options.length - 1
                objectName: "segment" + index
                width: control.width / Math.max(1, control.options.length)
                height: control.height

                // A filled segment keeps the round outer end of its side.
                Rectangle {
                    anchors.fill: parent
                    visible: segment.selected
                    radius: segment.first || segment.last ? height / 2 : 0
                    color: Theme.secondaryContainer
                    Rectangle {
                        visible: segment.first !== segment.last
                        x: segment.first ? parent.width / 2 : 0
                        width: parent.width / 2
                        height: parent.height
                        color: Theme.secondaryContainer
                    }
                }
                Rectangle {
                    visible: !segment.first
                    width: 1
                    height: parent.height
                    color: Theme.outline
                }
                Row {
                    readonly property real room: segment.width - 24 // 12 of padding each side
                    anchors.centerIn: parent
                    spacing: 6
                    Icon {
                        id: mark
                        anchors.verticalCenter: parent.verticalCenter
                        visible: segment.selected && label.implicitWidth + 24 <= parent.room
                        name: "check"
                        size: 18
                        color: Theme.onSecondaryContainer
                    }
                    Text {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.room - (mark.visible ? 24 : 0))
                        elide: Text.ElideRight
                        text: segment.modelData.label
                        font: Typography.labelLarge
                        color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: control.chosen(segment.modelData.code)
                }
                KeyboardAction {
                    name: segment.modelData.label
                    role: Accessible.RadioButton
                    checkable: true
                    checked: segment.selected
                    ringRadius: segment.first || segment.last ? height / 2 : 0
                    onTriggered: control.chosen(segment.modelData.code)
                }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Theme.outline
    }
}
