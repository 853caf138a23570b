import QtQuick
import Ravo
import Ravo.Controllers

// "常見問題": one panel per question, numbered "1、", "2、" …; one is open at a time, the
// first when the page opens, and a tap on a header opens or closes it.
AppLoaderPage {
    id: page
    title: "常見問題"
    required property QuestionsController controller

    loader: function (force) { return page.controller.startLoad() }
    builder: Component {
        Column {
            property var value
            topPadding: 8
            bottomPadding: 24
            Repeater {
                model: page.controller?.questions ?? []
                QuestionPanel {
                    required property var modelData
                    required property int index
                    width: page.width
                    header: modelData.header
                    answer: modelData.answer
                    open: (page.controller?.openIndex ?? -1) === index
                    onToggled: page.controller.toggle(index)
                }
            }
        }
    }

    component QuestionPanel: Item {
        id: panel
        property string header
        property string answer
        property bool open: false
        signal toggled()
        objectName: "questionPanel"
        implicitHeight: headerRow.height + body.height + 1
        clip: true

        Rectangle {
            id: headerRow
            objectName: "questionHeader"
            width: parent.width
            height: Math.max(56, headerText.implicitHeight + 24)
            color: headerMouse.pressed ? Theme.alpha(Theme.onSurface, 0.08)
                 : headerMouse.containsMouse ? Theme.alpha(Theme.onSurface, 0.04) : "transparent"
            Text {
                id: headerText
                objectName: "questionTitle"
                x: 16
                width: parent.width - 16 - 56
                anchors.verticalCenter: parent.verticalCenter
                text: panel.header
                font: Typography.titleMedium
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
            Icon {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "expand_more"
                color: Theme.onSurfaceVariant
                rotation: panel.open ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 200 } }
            }
            MouseArea {
                id: headerMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: panel.toggled()
            }
        }
        Item {
            id: body
            objectName: "questionBody"
            y: headerRow.height
            width: parent.width
            height: panel.open ? answerText.implicitHeight + 16 : 0
            clip: true
            Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            Text {
                id: answerText
                objectName: "questionAnswer"
                x: 16
                width: parent.width - 32
                text: panel.answer
                font: Typography.bodyMedium
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
                lineHeight: 1.2
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            x: 16
            width: parent.width - 32
            height: 1
            color: Theme.outlineVariant
        }
    }
}
