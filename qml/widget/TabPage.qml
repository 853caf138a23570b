import QtQuick
import QtQuick as QQ
import QtQuick.Controls
import QtQuick.Layouts
import Ravo.Core
import Ravo

// A tabbed page: pinned app bar (56) with title and actions, a scrollable centred tab bar
// and the views under it.
Item {
    id: page
    property var route
    property string title
    property alias actions: actionRow.data
    property int initialIndex: 0
    property var tabs: []
    property list<Component> views
    property alias currentIndex: bar.currentIndex
    signal tabChanged(int index)

    Rectangle { anchors.fill: parent; color: Theme.surface }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 4
                spacing: 4
                IconButton {
                    name: "arrow_back"
                    visible: Navigator.stack.length > 1
                    onClicked: Navigator.back()
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.title
                    font: Typography.titleLarge
                    color: Theme.onSurface
                }
            }
            Row {
                id: actionRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        TabBar {
            id: bar
            Layout.alignment: Qt.AlignHCenter
            currentIndex: page.initialIndex
            onCurrentIndexChanged: page.tabChanged(currentIndex)
            Repeater {
                model: page.tabs
                TabButton {
                    required property string modelData
                    text: modelData
                    width: implicitWidth
                    font.family: Typography.family
                    font.pixelSize: 16
                }
            }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: bar.currentIndex
            Repeater {
                model: page.views
                QQ.Loader {
                    required property int index
                    sourceComponent: page.views[index]
                }
            }
        }
    }
}
