import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// The levels side by side: one row per feature, a check mark where the level includes it
// and a faint cross where it does not. Slides in from the side over the shop.
Item {
    id: comparePage
    objectName: "comparePage"
    required property PlansController controller
    property bool shown: false
    function open() { shown = true }
    function close() { shown = false }

    z: 10
    x: shown ? 0 : width
    visible: x < width
    Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

    Rectangle { anchors.fill: parent; color: Theme.surface }
    // The shop below takes no taps and no wheel meanwhile (the table scrolls itself).
    MouseArea {
        anchors.fill: parent
        onWheel: wheel => wheel.accepted = true
    }

    IconButton {
        objectName: "closeCompare"
        x: 4
        y: 8
        name: "close"
        onClicked: comparePage.close()
    }

    Flickable {
        anchors.fill: parent
        anchors.topMargin: 64
        contentHeight: table.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: table
            x: 24
            width: comparePage.width - 48
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                spacing: 0
                Text {
                    Layout.fillWidth: true
                    text: "特性"
                    font: Typography.titleSmall
                    color: Theme.onSurface
                }
                Repeater {
                    model: comparePage.controller.compareColumns
                    Text {
                        required property var modelData
                        Layout.preferredWidth: modelData.width
                        Layout.rightMargin: 14
                        text: modelData.label
                        horizontalAlignment: Text.AlignHCenter
                        font: Typography.labelMedium
                        color: Theme.onSurface
                        // The longer names may reach past their column.
                        clip: false
                    }
                }
            }
            Repeater {
                model: comparePage.controller.compareRows
                RowLayout {
                    id: row
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.minimumHeight: 44
                    spacing: 0
                    Text {
                        Layout.fillWidth: true
                        text: row.modelData.feature
                        wrapMode: Text.Wrap
                        font: Typography.bodyMedium
                        color: Theme.onSurfaceVariant
                    }
                    Repeater {
                        model: row.modelData.marks
                        Item {
                            required property bool modelData
                            required property int index
                            Layout.preferredWidth: comparePage.controller.compareColumns[index].width
                            Layout.preferredHeight: 24
                            Layout.rightMargin: 14
                            Icon {
                                anchors.centerIn: parent
                                name: parent.modelData ? "check" : "close"
                                size: 20
                                color: parent.modelData ? Theme.primary : Theme.alpha(Theme.onSurface, 0.3)
                            }
                        }
                    }
                }
            }
        }
    }
}
