import QtQuick
import QtQuick as QQ
import Ravo

// A picture from the service, fetched through the transport's relay and kept on disk.
// An empty box of the given size until it is there; `errorView` when it cannot be had.
// A new `url` starts over.
Item {
    id: cached
    property string url
    property int fit: Image.PreserveAspectFit
    property int fadeInDuration: 300
    property int fadeOutDuration: 200
    property Component placeholder
    property Component errorView
    // CachedImageSource.Null / Loading / Ready / Error.
    readonly property int status: source.status
    readonly property bool shown: image.status === Image.Ready
    readonly property bool failed: source.status === CachedImageSource.Error || image.status === Image.Error
    readonly property url file: source.source
    // The picture itself, for effects that draw from its texture.
    readonly property alias picture: image

    CachedImageSource {
        id: source
        url: cached.url
    }

    Image {
        id: image
        anchors.fill: parent
        source: source.status === CachedImageSource.Ready ? source.source : ""
        fillMode: cached.fit
        asynchronous: true
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: image.opacity > 0 ? cached.fadeOutDuration : cached.fadeInDuration }
        }
    }
    QQ.Loader {
        anchors.fill: parent
        active: source.status === CachedImageSource.Loading && cached.placeholder !== null
        sourceComponent: cached.placeholder
    }
    QQ.Loader {
        anchors.fill: parent
        active: cached.failed && cached.errorView !== null
        sourceComponent: cached.errorView
    }
}
