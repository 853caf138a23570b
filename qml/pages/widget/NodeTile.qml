import QtQuick
import QtQuick as QQ
import Ravo

// One node as a card: icon, name with its marks, the feature text and the latency. The
// selected node has a stronger border.
Item {
    id: tile
    objectName: "nodeTile"
    // The row of the node's tab model.
    required property double nodeId
    required property string name
    required property string iconUri
    required property string features
    required property string address
    required property int port
    required property bool isNew
    required property bool highSpeed
    required property bool needsPro
    required property bool needsPremium
    required property bool selected
    signal tapped()
    // Rows are 97 apart: the scroll rule of the list counts on it.
    implicitHeight: 97

    readonly property string suffix: Theme.dark ? "_dark" : ""
    function mark(name) { return "qrc:/Ravo/assets/images/" + name + ".svg" }

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        radius: 12
        color: Theme.dark ? Qt.lighter(Theme.surface, 1.35) : Theme.surface
        border.width: tile.selected ? 2 : 1
        border.color: tile.selected ? Theme.outline : Theme.outlineVariant

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.onSurface
            opacity: tap.pressed ? 0.08 : hover.hovered ? 0.04 : 0
        }

        Item {
            id: iconBox
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 45
            height: 45
            // The light shadow lies under the picture, which stays visible so that its
            // globe shows when it cannot be fetched.
            SoftShadow {
                source: icon.picture
                visible: icon.shown
                radius: 4
                verticalOffset: 1
                color: Theme.alpha(Theme.shadow, 0.25)
            }
            CachedImage {
                id: icon
                anchors.fill: parent
                url: tile.iconUri
                errorView: globe
            }
            QQ.Loader {
                anchors.fill: parent
                active: tile.iconUri === ""
                sourceComponent: globe
            }
        }

        Column {
            anchors.left: iconBox.right
            anchors.leftMargin: 14
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Row {
                id: title
                width: parent.width
                spacing: 6
                Text {
                    objectName: "nodeName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, title.width - marks.width - title.spacing)
                    text: tile.name
                    elide: Text.ElideMiddle
                    font: Typography.titleSmall
                    color: Theme.onSurface
                }
                Row {
                    id: marks
                    objectName: "marks"
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Repeater {
                        model: tile.markNames
                        Image {
                            required property string modelData
                            objectName: modelData
                            source: tile.mark(modelData)
                            height: 12
                            fillMode: Image.PreserveAspectFit
                            sourceSize.height: 24
                        }
                    }
                }
            }
            Row {
                width: parent.width
                ScrollText {
                    width: parent.width - latency.width
                    text: tile.features
                    font: Typography.bodySmall
                    color: Theme.alpha(Theme.onSurface, 0.5)
                }
                PingText {
                    id: latency
                    objectName: "latency"
                    host: tile.address
                    port: tile.port
                }
            }
        }

        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            id: tap
            onTapped: tile.tapped()
        }
        KeyboardAction {
            name: tile.name
            role: Accessible.ListItem
            checkable: true
            checked: tile.selected
            ringRadius: card.radius
            onTriggered: tile.tapped()
        }
    }

    readonly property var markNames: {
        const names = []
        if (tile.isNew)
            names.push("new_node")
        if (tile.highSpeed)
            names.push("hi_speed" + suffix)
        if (tile.needsPro)
            names.push("pro" + suffix)
        if (tile.needsPremium)
            names.push("premium" + suffix)
        return names
    }

    Component {
        id: globe
        Icon {
            name: "public"
            size: 45
            color: Theme.onSurfaceVariant
            opacity: 0.5
        }
    }
}
