import QtQuick
import QtQuick as QQ
import QtQuick.Controls as QC
import QtTest
import Ravo
import Ravo.Test

// Shared controls: the marquee line, the text input and its visibility toggle, tabbed pages,
// loading pages (forceload, refresh and retry) and pictures through the disk cache.
Item {
    id: top
    width: 420
    height: 760

    // ---- ScrollText ------------------------------------------------------------------
    Component {
        id: marqueeComponent
        Item {
            property alias line: line
            property int taps: 0
            width: 120
            height: 40
            MouseArea {
                anchors.fill: parent
                onClicked: parent.taps++
            }
            ScrollText {
                id: line
                width: parent.width
                pauseDuration: 150
                travelDuration: 250
            }
        }
    }

    // ---- TextInput -------------------------------------------------------------------
    Component {
        id: formComponent
        Column {
            property alias user: user
            property alias secret: secret
            width: 320
            spacing: 16
            TextInput { id: user; width: parent.width; label: "用戶名"; maxLength: 8 }
            TextInput { id: secret; width: parent.width; label: "密碼"; password: true }
        }
    }
    Component {
        id: heldComponent
        TextInput {
            width: 320
        }
    }
    Component {
        id: textController
        TextController {}
    }

    // ---- TabPage ---------------------------------------------------------------------
    Component {
        id: listView
        ListView {
            objectName: "listView"
            model: 50
            delegate: Text { text: "row " + index; height: 40 }
        }
    }
    Component {
        id: plainView
        Text { objectName: "plainView"; text: "plain" }
    }
    Component {
        id: tabPageComponent
        TabPage {
            // A JavaScript array given at creation does not convert to list<Component>; a binding does.
            property var viewList: []
            views: viewList
            property var changes: []
            width: 420
            height: 600
            title: "線路"
            property var scrolled: []
            onTabChanged: index => changes.push(index)
            onInnerScroll: flickable => scrolled.push(flickable)
        }
    }

    // ---- Loading pages ---------------------------------------------------------------
    Component {
        id: loaderPageComponent
        AppLoaderPage {
            id: loaderPage
            property var forces: []
            property string kind: "value"
            property int delay: 150
            width: 420
            height: 700
            title: "訂單"
            loader: function (force) {
                forces.push(force)
                return Harness.delayedLoad(kind, delay)
            }
            builder: Component {
                Column {
                    property var value
                    objectName: "body"
                    width: 420
                    Repeater {
                        model: 40
                        Text { text: "line " + index; height: 50 }
                    }
                }
            }
        }
    }
    Component {
        id: tabLoaderComponent
        TabLoaderPage {
            id: tabbed
            property var forces: []
            property string kind: "value"
            width: 420
            height: 700
            title: "工單"
            tabs: ["處理中", "已完成"]
            loader: function (force) {
                forces.push(force)
                return Harness.delayedLoad(kind, 150)
            }
            floatingButton: QC.Button { objectName: "fab"; text: "+" }
            views: [
                Component {
                    Text {
                        objectName: "openView"
                        property var value
                        text: "open " + value
                    }
                },
                Component {
                    Item {
                        objectName: "doneView"
                        function reload() { tabbed.update() }
                    }
                }
            ]
        }
    }

    // ---- CachedImage -----------------------------------------------------------------
    Component {
        id: imageComponent
        CachedImage {
            width: 64
            height: 64
            placeholder: Component { Rectangle { objectName: "placeholder"; color: "grey" } }
            errorView: Component { Rectangle { objectName: "broken"; color: "red" } }
        }
    }

    SignalSpy { id: submitSpy; signalName: "submitted" }

    TestCase {
        name: "Controls"
        when: windowShown

        // ScrollText

        function test_marqueeTravelsToTheEndAndBack() {
            const box = createTemporaryObject(marqueeComponent, top)
            const line = box.line
            line.text = "一條很長很長很長很長很長很長很長很長的線路說明文字"
            verify(line.overflow > 0)
            wait(60)
            compare(line.offset, 0, "it waits before it moves")
            tryVerify(() => Math.abs(line.offset + line.overflow) < 0.5, 1500, "reaches the end of the text")
            tryVerify(() => line.offset === 0, 1500, "and comes back to its start")
            tryVerify(() => line.offset < -1, 1500, "and goes again")

            mouseClick(line)
            compare(box.taps, 1, "a tap goes through to what is under it")

            line.visible = false
            tryVerify(() => !line.running)
            compare(line.offset, 0)
            line.visible = true
            tryVerify(() => line.running)

            line.text = "短"
            tryVerify(() => !line.running)
            compare(line.offset, 0, "a line that fits stays still")
        }

        function test_marqueeLeavesAFittingLineStill() {
            const box = createTemporaryObject(marqueeComponent, top)
            box.line.text = "短"
            compare(box.line.overflow, 0)
            wait(500)
            verify(!box.line.running)
            compare(box.line.offset, 0)
        }

        // TextInput

        function test_passwordVisibilityToggle() {
            const form = createTemporaryObject(formComponent, top)
            const secret = form.secret
            const toggle = findChild(secret, "visibilityToggle")
            verify(toggle.visible)
            verify(!findChild(form.user, "visibilityToggle").visible, "plain fields have no toggle")
            compare(form.user.field.echoMode, QQ.TextInput.Normal)

            compare(secret.field.echoMode, QQ.TextInput.Password, "hidden at first")
            compare(toggle.name, "visibility_off", "crossed-out eye while hidden")
            secret.field.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(secret.text, "ab")

            mouseClick(toggle)
            compare(secret.field.echoMode, QQ.TextInput.Normal)
            compare(toggle.name, "visibility", "open eye while shown")
            verify(secret.field.activeFocus, "the toggle never takes the focus")
            keyClick(Qt.Key_C)
            compare(secret.text, "abc")

            mouseClick(toggle)
            compare(secret.field.echoMode, QQ.TextInput.Password)
            compare(toggle.name, "visibility_off")
        }

        function test_inputEditingRules() {
            const form = createTemporaryObject(formComponent, top)
            const user = form.user
            user.field.forceActiveFocus()
            for (const key of [Qt.Key_1, Qt.Key_2, Qt.Key_3, Qt.Key_4, Qt.Key_5, Qt.Key_6, Qt.Key_7, Qt.Key_8, Qt.Key_9])
                keyClick(key)
            compare(user.text, "12345678", "no more than maxLength")

            submitSpy.target = user
            submitSpy.clear()
            keyClick(Qt.Key_Return)
            compare(submitSpy.count, 1)
            verify(form.secret.field.activeFocus, "Enter moves on to the next field")
            user.textInputAction = Qt.EnterKeyDone
            user.field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(submitSpy.count, 2)
            verify(user.field.activeFocus, "done: the focus stays")

            user.validator = text => text.length < 10 ? "至少10位" : null
            verify(!user.validate())
            compare(user.errorText, "至少10位")
            user.field.forceActiveFocus()
            keyClick(Qt.Key_0)
            keyClick(Qt.Key_0)
            compare(user.errorText, "至少10位", "still too short: the field is capped at 8")
            user.maxLength = 12
            keyClick(Qt.Key_0)
            keyClick(Qt.Key_0)
            compare(user.errorText, "", "the error goes once the text is fine")

            user.enabled = false
            user.field.forceActiveFocus()
            keyClick(Qt.Key_X)
            compare(user.text, "1234567800", "a disabled field cannot be edited")
        }

        function test_inputWithController() {
            const holder = createTemporaryObject(textController, top, { text: "old" })
            const input = createTemporaryObject(heldComponent, top, { controller: holder, initialValue: "初始" })
            compare(holder.text, "初始", "the initial value goes into the controller once")
            compare(input.text, "初始")
            input.field.forceActiveFocus()
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_A)
            compare(holder.text, "初始a", "typing reaches the controller")
            holder.text = "reset"
            compare(input.text, "reset", "and the controller's text reaches the field")

            const kept = createTemporaryObject(heldComponent, top, { controller: holder })
            compare(kept.text, "reset", "without an initial value the controller keeps its text")
            compare(holder.text, "reset")

            const focused = createTemporaryObject(heldComponent, top, { autoFocus: true })
            tryVerify(() => focused.field.activeFocus, 1000, "autoFocus takes the focus when shown")

            const alone = createTemporaryObject(heldComponent, top, { initialValue: "alone" })
            compare(alone.text, "alone")
            alone.initialValue = "arrived later"
            compare(alone.text, "arrived later", "a bound initial value shows until the user types")
            alone.field.forceActiveFocus()
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_X)
            alone.initialValue = "too late"
            compare(alone.text, "arrived laterx")
        }

        // TabPage

        function test_tabPageStartsAtItsInitialTab() {
            const page = createTemporaryObject(tabPageComponent, top, {
                tabs: ["香港", "日本", "美國"], initialIndex: 2, viewList: [plainView, plainView, listView]
            })
            compare(page.currentIndex, 2)
            const list = findChild(page, "listView")
            verify(list.visible)
            compare(page.changes, [], "starting at the initial tab is no change")
            verify(page.scrolled.length > 0, "the first view's scrolling area is handed out")
            verify(page.scrolled.every(flickable => flickable === list))

            const handedOut = page.scrolled.length
            page.select(0)
            compare(page.changes, [0])
            verify(!list.visible)
            compare(page.scrolled.length, handedOut, "a view without a scrolling area has nothing to steer")

            page.select(2)
            compare(page.changes, [0, 2])
            compare(page.scrolled.length, handedOut + 1)
            compare(page.scrolled[handedOut], list)
        }

        function test_tabBarScrollsWhenTabsDoNotFit() {
            const names = []
            const views = []
            for (let i = 0; i < 12; ++i) {
                names.push("線路分組" + i)
                views.push(plainView)
            }
            const page = createTemporaryObject(tabPageComponent, top, { tabs: names, viewList: views })
            const bar = findChild(page, "tabBar")
            verify(bar.contentWidth > page.width)
            verify(bar.width <= page.width, "the bar stays within the page")
            compare(page.currentIndex, 0)
            const last = bar.itemAt(11)
            bar.contentItem.positionViewAtEnd()
            mouseClick(last)
            compare(page.currentIndex, 11, "the last tab can be reached")

            const few = createTemporaryObject(tabPageComponent, top, { tabs: ["A", "B"], viewList: [plainView, plainView] })
            const fewBar = findChild(few, "tabBar")
            verify(fewBar.width < few.width)
            fuzzyCompare(fewBar.x + fewBar.width / 2, few.width / 2, 1, "a few tabs sit in the middle")
        }

        // AppLoaderPage

        function test_forceload_data() {
            return [
                { tag: "forceload", arguments: { forceload: true }, force: true },
                { tag: "forceload false", arguments: { forceload: false }, force: false },
                { tag: "no argument", arguments: {}, force: false },
            ]
        }

        function test_forceload(data) {
            const route = Harness.openRoute("/about", data.arguments)
            verify(route !== null)
            const page = createTemporaryObject(loaderPageComponent, top, { route: route })
            compare(page.forces, [data.force])
            Navigator.back()
        }

        function test_loaderPageRefreshAndRetry() {
            const page = createTemporaryObject(loaderPageComponent, top, { refreshable: true })
            const refresh = findChild(page, "refresh")
            compare(page.forces, [false])
            verify(page.loading)
            verify(!refresh.visible, "no refresh while a load runs")
            tryVerify(() => !page.loading, 2000)
            verify(refresh.visible)

            const body = findChild(page, "body")
            verify(body !== null)
            tryVerify(() => page.flickable.contentHeight >= body.height + 48, 1000, "the whole body scrolls")
            verify(body.height > page.height)

            mouseClick(refresh)
            compare(page.forces, [false, true], "refresh forces")
            verify(page.loading, "a new load shows the loading view again")
            verify(findChild(page, "body") === null || !findChild(page, "body").visible)
            tryVerify(() => !page.loading, 2000)

            page.kind = "service"
            mouseClick(refresh)
            tryVerify(() => !page.loading, 2000)
            const error = findChild(page, "errorView")
            verify(error.visible)
            compare(error.message, "服務錯誤")
            page.kind = "value"
            error.retry()
            compare(page.forces, [false, true, true, false], "retry does not force")
            tryVerify(() => findChild(page, "body") !== null, 2000)

            const plain = createTemporaryObject(loaderPageComponent, top)
            tryVerify(() => !plain.loading, 2000)
            verify(!findChild(plain, "refresh").visible, "no refresh button unless refreshable")
        }

        // TabLoaderPage

        function test_tabLoaderPage() {
            const page = createTemporaryObject(tabLoaderComponent, top)
            const refresh = findChild(page, "refresh")
            const fab = findChild(page, "fab")
            compare(page.forces, [false], "the first load is not forced")
            verify(!refresh.visible && !fab.visible, "no refresh and no floating button while loading")
            tryVerify(() => findChild(page, "openView") !== null, 2000)
            verify(refresh.visible && fab.visible)
            compare(findChild(page, "openView").text, "open 42", "the views get the value")

            const bar = findChild(page, "tabBar")
            mouseClick(bar.itemAt(1))
            compare(page.currentIndex, 1)

            mouseClick(refresh)
            compare(page.forces, [false, true])
            verify(page.loading && !refresh.visible)
            tryVerify(() => !page.loading, 2000)
            tryCompare(findChild(page, "tabBar"), "currentIndex", 1, 1000, "the chosen tab stays after a reload")

            findChild(page, "doneView").reload()
            compare(page.forces, [false, true, true], "a view's update forces")
            tryVerify(() => !page.loading, 2000)

            page.kind = "network"
            mouseClick(refresh)
            tryVerify(() => !page.loading, 2000)
            const error = findChild(page, "errorView")
            verify(error.visible)
            compare(error.message, "網路錯誤")
            page.kind = "value"
            error.retry()
            compare(page.forces, [false, true, true, true, true], "retry forces here")
            tryVerify(() => findChild(page, "openView") !== null, 2000)
        }

        // CachedImage

        function test_cachedImage() {
            const url = Harness.serviceUrl() + "/assets/icons/t" + Date.now() + ".png"
            const first = createTemporaryObject(imageComponent, top, { url: url })
            compare(first.status, CachedImageSource.Loading, "fetched on first sight")
            verify(findChild(first, "placeholder") !== null)
            tryVerify(() => first.shown, 10000)
            compare(first.status, CachedImageSource.Ready)
            verify(String(first.file).startsWith("file://"))
            verify(findChild(first, "placeholder") === null)
            verify(findChild(first, "broken") === null)

            const again = createTemporaryObject(imageComponent, top, { url: url })
            compare(again.status, CachedImageSource.Ready, "from disk at once")
            compare(String(again.file), String(first.file))

            again.url = Harness.serviceUrl() + "/assets/banners/t" + Date.now() + ".png"
            compare(again.status, CachedImageSource.Loading, "a new address starts over")
            tryVerify(() => again.status === CachedImageSource.Ready && again.shown, 10000)
            verify(String(again.file) !== String(first.file))

            const missing = createTemporaryObject(imageComponent, top, {
                url: Harness.serviceUrl() + "/assets/icons/NOT-THERE.png"
            })
            tryVerify(() => findChild(missing, "broken") !== null, 10000)
            compare(missing.status, CachedImageSource.Error)
            verify(!missing.shown)
        }
    }
}
