import QtQuick
import Ravo

// The heading of a group of setting rows.
Text {
    width: parent ? parent.width : implicitWidth
    leftPadding: 16
    topPadding: 16
    bottomPadding: 4
    font: Typography.titleSmall
    color: Theme.primary
}
