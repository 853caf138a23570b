import QtQuick
import QtQuick as QQ

// Shows a load: the initial content before it starts, the wave of dots while it runs,
// `builder` with the value when it completes, the error view with the outcome text when
// it fails (or completes without a value).
Item {
    id: loader
    // A LoadOperation, or null before the load starts.
    property var operation: null
    property var initialData
    property Component builder
    // The height of the loading and error views: 240, or the rest of a scrolling page.
    property real viewHeight: 240
    signal retry()

    readonly property int status: operation ? operation.status : -1
    readonly property bool running: status === 0
    implicitWidth: parent ? parent.width : 0
    // Built content sets the height, so a long body scrolls to its end.
    implicitHeight: content.item && content.active ? (content.item as Item).implicitHeight : viewHeight

    WaveDots {
        anchors.centerIn: parent
        visible: loader.running
        size: 48
    }
    ErrorView {
        objectName: "errorView"
        anchors.centerIn: parent
        visible: loader.status === 2
        message: loader.operation && loader.status === 2 ? loader.operation.errorText : ""
        onRetry: loader.retry()
    }
    QQ.Loader {
        id: content
        width: parent.width
        active: loader.status === 1 || (loader.status === -1 && loader.initialData !== undefined)
        sourceComponent: loader.builder
        onLoaded: item.value = Qt.binding(() => loader.status === 1 ? loader.operation.value : loader.initialData)
    }
}
