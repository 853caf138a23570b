import QtQuick
import QtQuick as QQ
import Ravo
import Ravo.Controllers

// The carousel above the connect button: the banners of system.ads, then the page with
// the two gauges. It advances every 10 s; a press holds it, and after a release (or a
// wheel turn) it waits 25 s before it moves on again.
Item {
    id: carousel
    property var screen
    implicitHeight: width / 2

    property int advanceInterval: 10000
    property int resumeDelay: 25000
    // A release (or wheel turn) was seen: auto-advance starts again after resumeDelay.
    readonly property alias resuming: resume.running
    readonly property alias banners: feed.banners
    readonly property alias pageCount: bannerPages.count

    BannerFeed {
        id: feed
        active: carousel.visible
    }

    // One page component per banner, each bound to its banner.
    Instantiator {
        id: bannerPages
        model: feed.banners
        delegate: Component {
            Component {
                BannerPage {
                    banner: modelData
                }
            }
        }
    }

    // A different answer rebuilds the pager, so it starts again at its first page.
    QQ.Loader {
        id: pager
        anchors.fill: parent
        sourceComponent: swiperPage
        function rebuild() {
            sourceComponent = undefined
            sourceComponent = swiperPage
        }
        // After this turn, once the banner pages above follow the new list.
        Timer {
            id: rebuildSoon
            interval: 0
            onTriggered: pager.rebuild()
        }
        Connections {
            target: feed
            function onGenerationChanged() { rebuildSoon.restart() }
        }
    }

    Component {
        id: swiperPage
        Swiper {
            objectName: "connectSwiper"
            vertical: true
            aspectRatio: 2
            loop: true
            autoPlayInterval: carousel.advanceInterval
            // The dots sit at the carousel's own right edge.
            indicatorOffset: -44
            controller: swiperControl
            pages: carousel.pagesOf(bannerPages.count)
        }
    }

    function pagesOf(count) {
        const pages = []
        for (let i = 0; i < count; ++i)
            pages.push(bannerPages.objectAt(i))
        pages.push(gaugesPage)
        return pages
    }

    SwiperController {
        id: swiperControl
    }

    Timer {
        id: resume
        interval: carousel.resumeDelay
        onTriggered: {
            swiperControl.startAutoPlay(carousel.advanceInterval)
            swiperControl.gotoNext()
        }
    }

    function hold() {
        resume.stop()
        swiperControl.stopAutoPlay()
    }
    function release() {
        swiperControl.stopAutoPlay()
        resume.restart()
    }

    PointHandler {
        onActiveChanged: active ? carousel.hold() : carousel.release()
    }
    WheelHandler {
        target: null
        onWheel: (event) => {
            carousel.release()
            event.accepted = false
        }
    }

    Component {
        id: gaugesPage
        Item {
            Row {
                anchors.centerIn: parent
                spacing: 24
                DataQuotaWidget {
                    gauge: carousel.screen ? carousel.screen.quota : ({})
                }
                DateCounterWidget {
                    gauge: carousel.screen ? carousel.screen.time : ({})
                }
            }
            TapHandler {
                onTapped: carousel.screen.openUserPlans()
            }
        }
    }

    component BannerPage: Item {
        id: page
        property var banner
        readonly property bool linked: banner && banner.uri.length > 0

        CachedImage {
            id: picture
            anchors.fill: parent
            url: page.banner ? page.banner.imageUri : ""
            fit: Image.Stretch
            visible: false
        }
        RoundedClip {
            anchors.fill: parent
            source: picture.picture
            radius: 12
        }
        HoverHandler {
            cursorShape: page.linked ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
        TapHandler {
            enabled: page.linked
            onTapped: carousel.screen?.openBanner(page.banner.uri)
        }
    }
}
