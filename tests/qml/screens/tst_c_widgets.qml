import QtQuick
import QtTest
import Ravo
import Ravo.Test

// Shared controls: load outcomes and the pager's dots.
Item {
    id: top
    width: 420
    height: 760

    Component {
        id: loaderComponent
        Loader {
            width: 400
            height: 400
            builder: Component {
                Text {
                    objectName: "built"
                    property var value
                    text: "value " + value
                }
            }
        }
    }
    Component {
        id: onePage
        Swiper {
            width: 400
            height: 500
            loop: true
            autoPlayInterval: 50
            pages: [Component { Rectangle { color: "green" } }]
        }
    }
    Component {
        id: threePages
        Swiper {
            width: 400
            height: 500
            pages: [
                Component { Rectangle { color: "green" } },
                Component { Rectangle { color: "red" } },
                Component { Rectangle { color: "blue" } }
            ]
        }
    }

    TestCase {
        name: "Widgets"
        when: windowShown

        function errorText(loader) {
            const view = findChild(loader, "errorView")
            return view && view.visible ? view.message : ""
        }

        function test_loadOutcomes_data() {
            return [
                { tag: "empty", kind: "empty", text: "未知錯誤" },
                { tag: "service", kind: "service", text: "服務錯誤" },
                { tag: "network", kind: "network", text: "網路錯誤" },
            ]
        }

        function test_loadOutcomes(data) {
            const loader = createTemporaryObject(loaderComponent, top, { operation: Harness.failingLoad(data.kind) })
            tryCompare(loader, "status", 2, 2000)
            compare(errorText(loader), data.text)
        }

        function test_loadWithAValueIsBuilt() {
            const loader = createTemporaryObject(loaderComponent, top, { operation: Harness.failingLoad("value") })
            tryCompare(loader, "status", 1, 2000)
            tryVerify(() => findChild(loader, "built") !== null)
            compare(findChild(loader, "built").text, "value 42")
        }

        function test_zExpiredSessionSignsOut() {
            verify(Harness.isLogged())
            const loader = createTemporaryObject(loaderComponent, top, { operation: Harness.failingLoad("expired") })
            tryCompare(loader, "status", 2, 2000)
            compare(errorText(loader), "登錄過期")
            tryVerify(() => !Harness.isLogged(), 3000)
            // The welcome screen replaces everything; with a user name on record (the home
            // screen's profile refresh may have brought one) it opens /login over itself.
            tryVerify(() => Navigator.stack.length > 0 && Navigator.stack[0].name === "/welcome", 3000)
            verify(["/welcome", "/login"].includes(Navigator.currentName), Navigator.currentName)
        }

        function test_pagerDots() {
            const one = createTemporaryObject(onePage, top)
            compare(one.looping, false, "one page never loops")
            verify(!findChild(one, "dots").visible)
            wait(200)
            compare(one.currentIndex, 0, "and never auto-plays")

            const three = createTemporaryObject(threePages, top)
            verify(findChild(three, "dots").visible)
            three.gotoNext(0)
            tryCompare(three, "currentIndex", 1)
            three.gotoNext(0)
            three.gotoNext(0)
            tryCompare(three, "currentIndex", 2, 1000, "no looping: the last page stays")
        }
    }
}
