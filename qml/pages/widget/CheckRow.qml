import QtQuick
import Ravo

// One check of the network test or the diagnosis: its name and a mark for its result
// (good: a check in the primary colour; fair: an amber mark; poor: a red cancel; else none).
Item {
    id: row
    property string label
    // 0 none, 1 poor, 2 fair, 3 good.
    property int grade: 0
    // The amber mark's icon ("warning" for the network test, "error" for the diagnosis).
    property string fairIcon: "warning"

    width: parent ? parent.width : implicitWidth
    implicitHeight: 48

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        font: Typography.bodyLarge
        color: Theme.onSurface
    }
    Icon {
        objectName: "mark"
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        visible: row.grade >= 1 && row.grade <= 3
        name: ["", "cancel", row.fairIcon, "check_circle"][row.grade] ?? ""
        color: row.grade === 1 ? Theme.error : row.grade === 2 ? "#F08C00" : Theme.primary
    }
    Rectangle {
        anchors.bottom: parent.bottom
        x: 16
        width: parent.width - 32
        height: 1
        color: Theme.outlineVariant
    }
}
