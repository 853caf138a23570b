import QtQuick
import QtQuick.Layouts
import Ravo.Core
import Ravo.Connect
import Ravo

// The main tab of the home frame: banners and gauges, the connect button, the current
// node (to the nodes screen), the website shortcuts and the proxy mode (to the settings).
Rectangle {
    id: page
    objectName: "connectPage"
    property var route
    readonly property alias screen: connectScreen
    color: Theme.surface

    ConnectScreen {
        id: connectScreen
    }

    // Back from another screen: settings read there may have changed.
    onVisibleChanged: if (visible) connectScreen.refreshSettings()

    Item {
        id: appBar
        width: parent.width
        height: 56
        IconButton {
            objectName: "menuButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            name: "menu"
            onClicked: connectScreen.toggleDrawer()
        }
        Text {
            anchors.centerIn: parent
            text: App.title
            font: Typography.titleLarge
            color: Theme.onSurface
        }
    }

    // The node is looked up (or recommended) before the controls make sense.
    WaveDots {
        anchors.centerIn: parent
        visible: connectScreen.lookingUpNode
        size: 48
    }

    ColumnLayout {
        objectName: "connectControls"
        visible: !connectScreen.lookingUpNode
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 450)
        spacing: 0

        ConnectSwiper {
            objectName: "carousel"
            Layout.fillWidth: true
            Layout.preferredHeight: width / 2
            Layout.topMargin: 8
            screen: connectScreen
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }

        ConnectButton {
            objectName: "connect"
            Layout.alignment: Qt.AlignHCenter
            stateIndex: connectScreen.stateIndex
            stateText: connectScreen.stateText
            highSpeedText: connectScreen.highSpeedText
            pending: connectScreen.pending
            onTapped: connectScreen.toggle()
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }

        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            NodeButton {
                objectName: "nodeButton"
                node: connectScreen.node
                highSpeed: connectScreen.nodeHighSpeed
                onClicked: connectScreen.openNodes()
            }
            IconButton {
                objectName: "websiteButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: connectScreen.websiteButtonVisible
                enabled: !connectScreen.pending
                name: "apps"
                color: Theme.primary
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.outline
                }
                onClicked: connectScreen.openWebsites()
            }
        }
        ModeButton {
            objectName: "modeButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            Layout.bottomMargin: 24
            text: connectScreen.modeText
            onClicked: connectScreen.openSettings()
        }
    }
}
