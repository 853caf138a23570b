import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// The main tab of the home frame: banners and gauges, the connect button, the current
// node (to the nodes screen), the website shortcuts and the proxy mode (to the settings).
Rectangle {
    id: page
    objectName: "connectPage"
    property RouteEntry route
    // Kept by the home frame's controller for as long as the account is signed in.
    required property ConnectScreen screen
    color: Theme.surface

    // Back from another screen: settings read there may have changed.
    onVisibleChanged: if (visible) page.screen?.refreshSettings()
    // The traffic figures tick only while this page is the one shown.
    Binding {
        target: page.screen
        property: "trafficActive"
        value: page.visible
        when: page.screen !== null
    }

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
            onClicked: page.screen.toggleDrawer()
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
        visible: page.screen?.lookingUpNode ?? false
        size: 48
    }

    ErrorView {
        objectName: "nodeLookupError"
        anchors.centerIn: parent
        visible: (page.screen?.nodeLookupError ?? "") !== ""
        message: page.screen?.nodeLookupError ?? ""
        onRetry: page.screen.retryNodeLookup()
    }

    ColumnLayout {
        objectName: "connectControls"
        visible: !(page.screen?.lookingUpNode ?? false) && (page.screen?.nodeLookupError ?? "") === ""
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
            screen: page.screen
        }
        // Live speed per direction and the connection's total, only while connected; it keeps
        // its height otherwise, so nothing below moves when the connection comes up.
        Row {
            objectName: "trafficLine"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            spacing: 16
            opacity: (page.screen?.trafficShown ?? false) ? 1 : 0
            Text {
                objectName: "upSpeed"
                text: page.screen?.upSpeed ?? ""
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
            Text {
                objectName: "downSpeed"
                text: page.screen?.downSpeed ?? ""
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
            Text {
                objectName: "sessionTotal"
                text: page.screen?.sessionTotal ?? ""
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }

        ConnectButton {
            objectName: "connect"
            Layout.alignment: Qt.AlignHCenter
            stateIndex: page.screen?.stateIndex ?? 0
            stateText: page.screen?.stateText ?? ""
            highSpeedText: page.screen?.highSpeedText ?? ""
            pending: page.screen?.pending ?? false
            onTapped: page.screen.toggle()
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }

        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            NodeButton {
                objectName: "nodeButton"
                node: page.screen?.node ?? ({})
                highSpeed: page.screen?.nodeHighSpeed ?? false
                onClicked: page.screen.openNodes()
            }
            IconButton {
                objectName: "websiteButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: page.screen?.websiteButtonVisible ?? false
                enabled: !(page.screen?.pending ?? false)
                name: "apps"
                label: "網站導航"
                color: Theme.primary
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.outline
                }
                onClicked: page.screen.openWebsites()
            }
        }
        ModeButton {
            objectName: "modeButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            Layout.bottomMargin: 24
            text: page.screen?.modeText ?? ""
            onClicked: page.screen.openSettings()
        }
    }
}
