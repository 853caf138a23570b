import QtQuick
import Ravo

// A text that copies itself to the clipboard when clicked, and says so when `notify`.
Text {
    id: copyable
    property bool notify: true
    property string notice: ""
    font: Typography.bodyMedium
    color: Theme.onSurface

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: Ui.copy(copyable.text, copyable.notify, copyable.notice)
    }
}
