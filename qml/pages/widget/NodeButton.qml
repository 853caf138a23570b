import QtQuick
import QtQuick as QQ
import QtQuick.Controls
import Ravo

// The current node as a pill: its icon, its name (shortened in the middle), the
// high-speed mark for high-speed lines, and a chevron to the nodes screen.
Pressable {
    id: button
    property var node: ({})
    property bool highSpeed: false
    readonly property string iconUrl: node.iconUri || ""
    readonly property real markWidth: 14 * 15 / 12
    implicitWidth: 260
    implicitHeight: 48
    Accessible.name: "線路：" + (node.name || "")

    background: Rectangle {
        radius: height / 2
        color: Theme.dark ? Qt.lighter(Theme.surface, 1.6) : Theme.surfaceVariant
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.onSurface
            opacity: (button.pressed || button.visualFocus) ? 0.12 : button.hovered ? 0.05 : 0
        }
    }
    contentItem: Row {
        leftPadding: 8
        rightPadding: 8
        spacing: 8
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            CachedImage {
                anchors.fill: parent
                url: button.iconUrl
                visible: button.iconUrl.length > 0
                placeholder: globe
                errorView: globe
            }
            QQ.Loader {
                anchors.fill: parent
                active: button.iconUrl.length === 0
                sourceComponent: globe
            }
        }
        Text {
            objectName: "nodeName"
            anchors.verticalCenter: parent.verticalCenter
            width: button.availableWidth - 32 - 24 - (button.highSpeed ? button.markWidth + 8 : 0) - 3 * 8 - 16
            text: button.node.name || ""
            elide: Text.ElideMiddle
            font: Typography.titleSmall
            color: Theme.onSurface
        }
        Image {
            objectName: "highSpeedMark"
            anchors.verticalCenter: parent.verticalCenter
            visible: button.highSpeed
            source: Theme.dark ? "qrc:/Ravo/assets/images/hi_speed_inverse_dark.svg"
                               : "qrc:/Ravo/assets/images/hi_speed_inverse.svg"
            height: 14
            width: button.markWidth
            sourceSize.height: 28
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            color: Theme.onSurfaceVariant
        }
    }

    Component {
        id: globe
        Icon {
            name: "public"
            size: 32
            color: Theme.onSurfaceVariant
        }
    }
}
