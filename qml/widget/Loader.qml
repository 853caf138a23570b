import QtQuick

// Shows a load: the initial content before it starts, the wave of dots while it runs,
// `builder` with the value when it completes, the error view with the outcome text when
// it fails (or completes without a value).
Item {
    id: loader
    // A LoadOperation, or null before the load starts.
    property var operation: null
    property var initialData
    property Component builder
    // The loading and error views take the whole height (scrolling pages) or 240.
    property bool fillHeight: false
    signal retry()

    readonly property int status: operation ? operation.status : -1
    readonly property bool running: status === 0
    implicitWidth: parent ? parent.width : 0
    implicitHeight: content.item && (status === 1 || (status === -1 && initialData !== undefined))
                    ? content.item.implicitHeight : (fillHeight ? height : 240)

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
    Loader {
        id: content
        width: parent.width
        active: loader.status === 1 || (loader.status === -1 && loader.initialData !== undefined)
        sourceComponent: loader.builder
        onLoaded: item.value = Qt.binding(() => loader.status === 1 ? loader.operation.value : loader.initialData)
    }
}
