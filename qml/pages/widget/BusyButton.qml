import QtQuick
import Ravo

// The app's button that turns into the wait indicator while its action runs.
Button {
    id: button
    property string label
    property bool busy: false
    text: busy ? "" : label
    enabled: !busy

    WaveDots {
        anchors.centerIn: parent
        visible: button.busy
        size: 28
        color: Theme.primary
    }
}
