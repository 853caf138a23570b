import QtQuick
import Ravo

// One ticket in the list: the title in bold on one line (fading out when too long), the
// creation time under it, the state and a chevron at the right.
Item {
    id: row
    objectName: "ticketRow"
    property string title
    property string createdAt
    property string stateText
    signal tapped()
    implicitHeight: 72

    Rectangle {
        anchors.fill: parent
        color: Theme.onSurface
        opacity: mouse.pressed ? 0.08 : mouse.containsMouse ? 0.04 : 0
    }
    Item {
        id: texts
        x: 16
        width: parent.width - x - trailing.width - 24
        height: parent.height
        clip: true
        Text {
            id: titleText
            objectName: "rowTitle"
            y: 14
            text: row.title
            font.family: Typography.family
            font.pixelSize: 16
            font.bold: true
            color: Theme.onSurface
        }
        // The fade at the end of a title that does not fit.
        Rectangle {
            visible: titleText.implicitWidth > texts.width
            anchors.right: parent.right
            y: titleText.y
            width: 32
            height: titleText.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.alpha(Theme.surface, 0) }
                GradientStop { position: 1; color: Theme.surface }
            }
        }
        Text {
            y: titleText.y + titleText.height + 4
            text: row.createdAt
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            objectName: "rowState"
            anchors.verticalCenter: parent.verticalCenter
            text: row.stateText
            font: Typography.bodyMedium
            color: Theme.onSurfaceVariant
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            color: Theme.onSurfaceVariant
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        x: 16
        width: parent.width - 32
        height: 1
        color: Theme.outlineVariant
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }
}
