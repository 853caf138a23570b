import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ravo

// One plan the user holds: its name and end, devices and the next data reset, and for a
// plan with a data limit how much of it is used; the plan in force is filled, the others
// outlined. A row of the user's plans model.
Rectangle {
    id: planCard
    objectName: "userPlanCard"
    required property string name
    required property string validity
    required property bool expired
    required property bool active
    required property string devices
    required property string reset
    required property bool hasQuota
    required property real progress
    required property string used
    required property string remaining

    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: planCard.active ? Theme.primaryContainer : "transparent"
    border.width: planCard.active ? 0 : 1
    border.color: Theme.outlineVariant
    readonly property color ink: planCard.active ? Theme.onPrimaryContainer : Theme.onSurface

    ColumnLayout {
        id: content
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: planCard.name
                font: Typography.titleMedium
                color: planCard.ink
            }
            Column {
                Text {
                    anchors.right: parent.right
                    visible: planCard.expired
                    text: "已過期"
                    font: Typography.labelLarge
                    color: Theme.error
                }
                Text {
                    objectName: "validity"
                    anchors.right: parent.right
                    text: planCard.validity
                    font: planCard.expired ? Typography.bodySmall : Typography.bodyMedium
                    color: planCard.expired ? Theme.alpha(Theme.onSurface, 0.38) : planCard.ink
                }
            }
        }
        Row {
            spacing: 12
            Text {
                text: planCard.devices
                font: Typography.bodyMedium
                color: planCard.ink
            }
            Text {
                visible: planCard.reset !== ""
                text: planCard.reset
                font: Typography.bodyMedium
                color: planCard.ink
            }
        }
        ProgressBar {
            visible: planCard.hasQuota
            Layout.fillWidth: true
            value: planCard.progress
        }
        RowLayout {
            visible: planCard.hasQuota
            Layout.fillWidth: true
            Text {
                objectName: "used"
                Layout.fillWidth: true
                text: planCard.used
                font: Typography.bodySmall
                color: planCard.ink
            }
            Text {
                objectName: "remaining"
                text: planCard.remaining
                font: Typography.bodySmall
                color: planCard.ink
            }
        }
    }
}
