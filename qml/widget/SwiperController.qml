import QtQuick

// Drives a Swiper from outside: auto-play and moving on.
QtObject {
    signal startAutoPlayRequested(int interval)
    signal stopAutoPlayRequested()
    signal gotoNextRequested(int duration)

    function startAutoPlay(interval) { startAutoPlayRequested(interval) }
    function stopAutoPlay() { stopAutoPlayRequested() }
    function gotoNext(duration) { gotoNextRequested(duration === undefined ? 500 : duration) }
}
