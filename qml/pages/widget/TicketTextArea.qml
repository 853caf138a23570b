import QtQuick
import QtQuick.Controls
import Ravo

// An outlined text field of several lines for the ticket forms, holding at most
// `maxLength` characters, with the counter "<length>/<maxLength>" under it.
Item {
    id: area
    property string hint
    property int maxLength: 500
    property int lines: 5
    property alias text: field.text
    readonly property alias field: field
    signal edited(string text)

    implicitWidth: 280
    implicitHeight: frame.height + counter.implicitHeight + 4

    Rectangle {
        id: frame
        width: parent.width
        height: area.lines * fontInfo.height * 1.25 + 32
        radius: 4
        color: "transparent"
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.primary : Theme.outline

        FontMetrics {
            id: fontInfo
            font: Typography.bodyLarge
        }
        ScrollView {
            anchors.fill: parent
            anchors.margins: 2
            TextArea {
                id: field
                wrapMode: TextEdit.Wrap
                placeholderText: area.hint
                placeholderTextColor: Theme.onSurfaceVariant
                font: Typography.bodyLarge
                color: Theme.onSurface
                selectByMouse: true
                leftPadding: 14
                rightPadding: 14
                topPadding: 14
                bottomPadding: 14
                background: null
                // Typing or pasting past the limit keeps only its first characters.
                onTextChanged: {
                    if (length > area.maxLength)
                        remove(area.maxLength, length)
                    area.edited(text)
                }
            }
        }
    }
    Text {
        id: counter
        objectName: "counter"
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: frame.height + 4
        text: field.length + "/" + area.maxLength
        font: Typography.bodySmall
        color: Theme.onSurfaceVariant
    }
}
