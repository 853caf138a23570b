import QtQuick
import QtQuick as QQ
import Ravo

// One website shortcut: its picture (a web icon while it loads or when it has none) and
// its name.
Item {
    id: tile
    objectName: "websiteTile"
    // A row of the website model.
    required property string name
    required property string imageUri
    signal tapped()

    Rectangle {
        anchors.fill: parent
        anchors.margins: 4
        radius: 12
        color: Theme.onSurface
        opacity: tap.pressed ? 0.10 : hover.hovered ? 0.05 : 0
    }
    Column {
        anchors.centerIn: parent
        spacing: 6
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
            CachedImage {
                id: picture
                anchors.fill: parent
                url: tile.imageUri
                placeholder: web
                errorView: web
            }
            QQ.Loader {
                anchors.centerIn: parent
                active: tile.imageUri === ""
                sourceComponent: web
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: tile.width - 8
            horizontalAlignment: Text.AlignHCenter
            text: tile.name
            elide: Text.ElideRight
            font: Typography.bodySmall
            color: Theme.onSurface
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

    Component {
        id: web
        Icon {
            name: "language"
            size: 40
            color: Theme.onSurfaceVariant
        }
    }
}
