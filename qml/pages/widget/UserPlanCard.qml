import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ravo

// One plan the user holds: its name and end, devices and the next data reset, and for a
// plan with a data limit how much of it is used. `card` is a UserPlanFace; the plan in
// force is filled, the others outlined.
Rectangle {
    id: planCard
    property var card: ({})

    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: card.active ? Theme.primaryContainer : "transparent"
    border.width: card.active ? 0 : 1
    border.color: Theme.outlineVariant
    readonly property color ink: card.active ? Theme.onPrimaryContainer : Theme.onSurface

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
                text: planCard.card.name || ""
                font: Typography.titleMedium
                color: planCard.ink
            }
            Column {
                Text {
                    anchors.right: parent.right
                    visible: planCard.card.expired === true
                    text: "已過期"
                    font: Typography.labelLarge
                    color: Theme.error
                }
                Text {
                    objectName: "validity"
                    anchors.right: parent.right
                    text: planCard.card.validity || ""
                    font: planCard.card.expired ? Typography.bodySmall : Typography.bodyMedium
                    color: planCard.card.expired ? Theme.alpha(Theme.onSurface, 0.38) : planCard.ink
                }
            }
        }
        Row {
            spacing: 12
            Text {
                text: planCard.card.devices || ""
                font: Typography.bodyMedium
                color: planCard.ink
            }
            Text {
                visible: (planCard.card.reset || "") !== ""
                text: planCard.card.reset || ""
                font: Typography.bodyMedium
                color: planCard.ink
            }
        }
        ProgressBar {
            visible: planCard.card.hasQuota === true
            Layout.fillWidth: true
            value: planCard.card.progress || 0
        }
        RowLayout {
            visible: planCard.card.hasQuota === true
            Layout.fillWidth: true
            Text {
                objectName: "used"
                Layout.fillWidth: true
                text: planCard.card.used || ""
                font: Typography.bodySmall
                color: planCard.ink
            }
            Text {
                objectName: "remaining"
                text: planCard.card.remaining || ""
                font: Typography.bodySmall
                color: planCard.ink
            }
        }
    }
}
