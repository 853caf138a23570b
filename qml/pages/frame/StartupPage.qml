import QtQuick
import Ravo

// Shown while the first screen is chosen: the logo and the product name, a little above
// the middle.
Item {
    id: page
    property RouteEntry route

    Rectangle { anchors.fill: parent; color: Theme.surface }

    SafeWidget {
        anchors.fill: parent
        Column {
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -50
            spacing: 24
            AppLogo {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 100
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: App.title
                font: Typography.displaySmall
                color: Theme.onSurface
            }
        }
    }

    Component.onCompleted: FirstScreen.check()
}
