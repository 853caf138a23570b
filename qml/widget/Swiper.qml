import QtQuick
import QtQuick as QQ
import Ravo

// A pager with dots: the largest box of `aspectRatio` that fits, pages dragged by touch or
// mouse, optional endless paging and auto-play, dots 20 + `indicatorOffset` outside.
Item {
    id: swiper
    property list<Component> pages
    property bool vertical: false
    property real aspectRatio: 1
    property real itemSpacing: 0
    property real indicatorOffset: 0
    property bool loop: false
    property int autoPlayInterval: 0
    property SwiperController controller
    signal indexChanged(int index)

    readonly property int count: pages.length
    readonly property bool looping: loop && count > 1
    readonly property int origin: looping ? 10000 : 0
    readonly property int currentIndex: count > 0 ? shown(view.currentIndex) : 0
    readonly property real boxWidth: Math.max(0, Math.min(width, (height - dotsSpace) * aspectRatio))
    readonly property real boxHeight: Math.max(0, Math.min(height - dotsSpace, width / aspectRatio))
    readonly property real dotsSpace: vertical || count <= 1 ? 0 : 28 + indicatorOffset

    function shown(position) {
        return looping ? ((position - 10000) % count + count) % count : position % count
    }

    function gotoNext(duration) {
        if (autoPlayInterval > 0 && looping)
            autoPlay.restart()
        if (!looping && view.currentIndex >= count - 1)
            return
        view.highlightMoveDuration = duration === undefined ? 500 : duration
        view.incrementCurrentIndex()
    }

    onCurrentIndexChanged: indexChanged(currentIndex)

    ListView {
        id: view
        width: swiper.boxWidth
        height: swiper.boxHeight
        anchors.horizontalCenter: swiper.vertical ? undefined : parent.horizontalCenter
        anchors.verticalCenter: swiper.vertical ? parent.verticalCenter : undefined
        orientation: swiper.vertical ? ListView.Vertical : ListView.Horizontal
        model: swiper.looping ? 20000 : swiper.count
        currentIndex: swiper.origin
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: swiper.vertical ? height : width
        highlightMoveDuration: 500
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        cacheBuffer: Math.max(0, swiper.vertical ? height : width)
        delegate: Item {
            required property int index
            width: view.width
            height: view.height
            QQ.Loader {
                anchors.fill: parent
                anchors.leftMargin: swiper.vertical ? 0 : swiper.itemSpacing
                anchors.rightMargin: swiper.vertical ? 0 : swiper.itemSpacing
                anchors.topMargin: swiper.vertical ? swiper.itemSpacing : 0
                anchors.bottomMargin: swiper.vertical ? swiper.itemSpacing : 0
                sourceComponent: swiper.count > 0 ? swiper.pages[swiper.shown(parent.index)] : null
            }
        }
    }

    Grid {
        id: dots
        objectName: "dots"
        visible: swiper.count > 1
        rows: swiper.vertical ? swiper.count : 1
        columns: swiper.vertical ? 1 : swiper.count
        x: swiper.vertical ? view.x + view.width + 20 + swiper.indicatorOffset : (swiper.width - width) / 2
        y: swiper.vertical ? (swiper.height - height) / 2 : view.y + view.height + 20 + swiper.indicatorOffset
        Repeater {
            model: swiper.count
            Item {
                required property int index
                width: 16
                height: 16
                Rectangle {
                    anchors.centerIn: parent
                    width: 8
                    height: 8
                    radius: 4
                    color: Theme.primary
                    opacity: index === swiper.currentIndex ? 0.8 : 0.2
                }
            }
        }
    }

    // Pages move on only while someone can see them: not while the window is hidden or minimised.
    Timer {
        id: autoPlay
        objectName: "autoPlay"
        interval: Math.max(1, swiper.autoPlayInterval)
        repeat: true
        running: swiper.looping && swiper.autoPlayInterval > 0 && swiper.visible
                 && swiper.Window.visibility !== Window.Hidden && swiper.Window.visibility !== Window.Minimized
        onTriggered: {
            view.highlightMoveDuration = 500
            view.incrementCurrentIndex()
        }
    }

    Connections {
        target: swiper.controller
        function onStartAutoPlayRequested(interval) {
            swiper.autoPlayInterval = interval
        }
        function onStopAutoPlayRequested() {
            swiper.autoPlayInterval = 0
        }
        function onGotoNextRequested(duration) {
            swiper.gotoNext(duration)
        }
    }
}
