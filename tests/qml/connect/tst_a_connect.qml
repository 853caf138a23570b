import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test

// The connect screen inside the home frame, signed in as the PRO demo account, with real
// connects through the engine and the emulator's shadowsocks nodes.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    // The gauges as the carousel's last page holds them, over the screen's own values.
    Component {
        id: quotaGauge
        DataQuotaWidget {}
    }
    Component {
        id: timeGauge
        DateCounterWidget {}
    }

    // The connecting picture a moment in, once the spinner has faded in.
    Timer {
        id: laterShot
        interval: 250
        onTriggered: Harness.shot(root, "connect-1-connecting")
    }

    Component {
        id: carouselComponent
        ConnectSwiper {
            width: 388
            resumeDelay: 300
        }
    }
    Component {
        id: spinnerComponent
        DualCircularProgressIndicator {}
    }

    TestCase {
        name: "Connect"
        when: windowShown

        function find(name) {
            return findChild(root.item, name)
        }
        function controls() {
            const controls = find("connectControls")
            return controls && controls.visible ? controls : null
        }
        function all(item, name, found) {
            found = found || []
            if (!item)
                return found
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                all(item.children[i], name, found)
            return found
        }
        function topEntry() {
            return Navigator.stack[Navigator.stack.length - 1]
        }
        function press() {
            mouseClick(find("connectButton"))
        }
        // Presses the button and collects every text it shows until it rests again.
        function pressAndWatch(until, pictures) {
            const seen = []
            const button = find("connect")
            const started = Date.now()
            const record = () => {
                if (button.stateIndex === 2)
                    console.info("pressed to 已連線: " + (Date.now() - started) + " ms")
                seen.push({text: button.stateText, highSpeed: button.highSpeedText})
                // Disconnecting is over in an instant: its picture is taken at once.
                if (pictures && button.stateIndex === 1)
                    laterShot.restart()
                if (pictures && button.stateIndex === 3)
                    Harness.shot(root, "connect-3-disconnecting")
            }
            button.stateTextChanged.connect(record)
            press()
            tryVerify(() => button.stateText === until && Harness.vpnState() !== 1 && Harness.vpnState() !== 3, 30000)
            button.stateTextChanged.disconnect(record)
            return seen
        }

        // The home frame's first load may offer the account's new coupons in a dialog.
        function closeFirstDialog() {
            for (let i = 0; i < 40; ++i) {
                wait(100)
                const stack = Navigator.stack
                if (stack.length > 0 && stack[stack.length - 1].kind !== RouteEntry.Page) {
                    Navigator.back()
                    return
                }
            }
        }

        function initTestCase() {
            // The start-up screen first chooses its next screen; signing in comes after.
            tryVerify(() => Navigator.currentName !== "/startup", 10000)
            verify(Harness.signIn("10000001"))
            closeFirstDialog()
            tryVerify(() => controls() !== null, 15000)
        }

        function test_a_theButtonCyclesItsFourTextsThroughARealConnect() {
            verify(Harness.useNode(1))
            compare(find("stateText").text, "點擊連線")
            Harness.shot(root, "connect-0-disconnected")

            const up = pressAndWatch("已連線", true)
            compare(up.map(s => s.text), ["正在連線", "已連線"])
            compare(Harness.vpnState(), 2)
            Harness.shot(root, "connect-2-connected")
            verify(Harness.fetchThroughProxy(Harness.adminUrl + "/admin/methods"), "a page through the tunnel")

            const down = pressAndWatch("點擊連線", true)
            compare(down.map(s => s.text), ["正在斷開", "點擊連線"])
            compare(Harness.vpnState(), 0)
        }

        function test_b_theHighSpeedLineOnlyWhileConnectedToAHighSpeedNode() {
            const cases = [{node: 4, line: "正在消耗高速流量"}, {node: 5, line: "正在消耗高速流量"}, {node: 3, line: ""}]
            Harness.setPlan({type: 2, days: 30, data_quota_gb: 300, data_used_gb: 1})
            for (const c of cases) {
                verify(Harness.useNode(c.node))
                compare(find("highSpeedText").text, "", "never before connecting")
                const up = pressAndWatch("已連線")
                compare(up[0].highSpeed, "", "not while connecting")
                compare(find("highSpeedText").text, c.line, "node " + c.node)
                compare(find("highSpeedText").visible, c.line.length > 0)
                compare(find("highSpeedMark").visible, c.line.length > 0, "the node button marks high-speed nodes")
                pressAndWatch("點擊連線")
                compare(find("highSpeedText").text, "")
            }
        }

        function test_c_theDataGaugeFormatsWhatRemains() {
            const cases = [
                {quota: 1023 / 1024, number: "1023", unit: "MB"},
                {quota: 1, number: "1", unit: "GB"},
                {quota: 1.5, number: "1.5", unit: "GB"},
                {quota: 1024, number: "1024", unit: "GB"},
            ]
            const widget = createTemporaryObject(quotaGauge, root)
            for (const c of cases) {
                verify(Harness.setPlan({type: 1, days: 30, data_quota_gb: c.quota, data_used_gb: 0}))
                // The page (and its screen object) is rebuilt with the route stack: read it now.
                widget.gauge = find("connectPage").screen.quota
                const amount = findChild(widget, "quotaAmount")
                tryCompare(amount, "number", c.number)
                compare(amount.unit, c.unit)
            }
        }

        function test_d_theTimeGaugeCountsTheDaysLeft() {
            // 30 days from a moment ago: 29 whole days remain.
            const widget = createTemporaryObject(timeGauge, root)
            verify(Harness.setPlan({type: 1, days: 30, data_quota_gb: 100, data_used_gb: 30}))
            widget.gauge = find("connectPage").screen.time
            tryCompare(findChild(widget, "timeStatus"), "visible", false)
            compare(widget.opacity, 1)
            const left = findChild(widget, "timeLeft")
            compare(left.children[0].text, "29")
            compare(left.children[1].text, "天")
        }

        function test_f_theWebsiteSheetOffersToConnectThenOpensTheSite() {
            verify(Harness.useNode(1))
            tryVerify(() => find("websiteButton").visible, 10000)
            mouseClick(find("websiteButton"))
            tryVerify(() => Navigator.currentName === "WebsitePage", 5000)
            tryVerify(() => all(root.item, "websiteTile").length === 4, 10000)
            wait(500) // the pictures
            Harness.shot(root, "websites")

            // YouTube prefers node 1, the current one: no switch, but an offer to connect.
            const before = Harness.launched.length
            mouseClick(all(root.item, "websiteTile").find(t => t.name === "YouTube"))
            tryVerify(() => Navigator.currentName === "連線VPN？", 5000)
            topEntry().payload.cancel() // "直接打開"
            tryVerify(() => Harness.launched.length === before + 1, 5000)
            compare(Harness.launched[before], "https://www.youtube.com")

            // Netflix prefers nodes 3 and 5, which the plan allows: a switch is offered.
            mouseClick(all(root.item, "websiteTile").find(t => t.name === "Netflix"))
            tryVerify(() => Navigator.currentName === "更換線路？", 5000)
            topEntry().payload.cancel()
            tryVerify(() => Harness.launched.length === before + 2, 5000)
            compare(Harness.currentNodeId(), 1, "opening directly keeps the node")

            mouseClick(find("closeSheet"))
            tryVerify(() => Navigator.currentName === "/home", 5000)
        }

        function test_g_theSpinnerRestartsOnlyACycleThatWasAlmostDone() {
            const spinner = createTemporaryObject(spinnerComponent, root)
            compare(spinner.opacity, 0)
            spinner.running = true
            tryCompare(spinner, "opacity", 1, 1000, "fades in")
            verify(spinner.progress > 0)
            spinner.running = false
            tryCompare(spinner, "opacity", 0, 1000, "fades out")
            tryCompare(spinner, "progress", 0, 3000, "the cycle ends and stops")
            wait(100)
            compare(spinner.progress, 0)

            // Switched on again halfway through a cycle: it goes on from there.
            spinner.progress = 0.5
            spinner.running = true
            verify(spinner.progress >= 0.5)
            spinner.running = false
            tryCompare(spinner, "progress", 0, 3000)

            // Almost done: it starts over.
            spinner.progress = 0.99
            spinner.running = true
            verify(spinner.progress < 0.5, spinner.progress)
            spinner.running = false
        }

        function test_h_aPressHoldsTheCarouselAndAReleaseResumesItLater() {
            const carousel = createTemporaryObject(carouselComponent, root)
            // The emulator has three banners: with the gauges, four pages that advance by themselves.
            tryVerify(() => carousel.pageCount === 3 && findChild(carousel, "connectSwiper").count === 4, 10000)
            // The answer also rebuilds the pager, on a later turn: the swiper to press is the
            // rebuilt one, the same at two looks in a row (a slow run saw the old one go mid-test).
            let seen = null
            tryVerify(() => {
                const now = findChild(carousel, "connectSwiper")
                const settled = now !== null && now === seen && now.count === 4
                seen = now
                return settled
            }, 10000, "the pager rebuilt once")
            const swiper = () => findChild(carousel, "connectSwiper")
            compare(swiper().autoPlayInterval, 10000)
            mousePress(carousel, 100, 50)
            compare(swiper().autoPlayInterval, 0, "held while pressed")
            mouseRelease(carousel, 100, 50)
            compare(swiper().autoPlayInterval, 0, "not at once after the release")
            verify(carousel.resuming)
            const page = swiper().currentIndex
            tryCompare(swiper(), "autoPlayInterval", 10000, 2000)
            tryVerify(() => swiper().currentIndex !== page, 2000, "moved on when resuming")
        }

        function test_j_theGlowBreathesInStepsAndNothingMovesWhileTheWindowIsHidden() {
            const button = find("connect")
            const glow = findChild(button, "glow")
            const breathing = findChild(button, "breathTimer")
            const advancing = findChild(find("carousel"), "autoPlay")
            const step = 1000 / button.breathSteps
            // Held at the small glow, then a breath up to the large one and back; the hold and
            // the breath's steps make 4 s and 2 s.
            const breaths = []
            for (let i = 0; i < 2 * button.breathSteps; ++i) {
                button.breathStep = i
                breaths.push(glow.breath)
                compare(breathing.interval, i === 0 ? 4000 + step : step)
            }
            compare(breaths[0], 0)
            compare(breaths[button.breathSteps], 1)
            verify(breaths[1] > 0 && breaths[breaths.length - 1] > 0 && breaths[breaths.length - 1] < 0.05)
            for (let i = 1; i < breaths.length; ++i)
                verify(i <= button.breathSteps ? breaths[i] > breaths[i - 1] : breaths[i] < breaths[i - 1], i)
            button.breathStep = 0
            verify(breathing.running)
            verify(advancing.running)
            const window = root.Window.window
            window.hide()
            tryVerify(() => !breathing.running && !advancing.running, 2000, "still moving while hidden")
            window.showMinimized()
            wait(200)
            verify(!breathing.running && !advancing.running, "moving while minimised")
            window.showNormal()
            tryVerify(() => breathing.running && advancing.running, 2000, "still when shown again")
        }

        function test_i_aFailedNodeLookupShowsTheErrorViewAndARetryFindsANode() {
            Harness.forgetNode()
            verify(Harness.fault("/api/v2/nodes/recommended", 500))
            const errorView = find("nodeLookupError")
            errorView.parent.screen.retryNodeLookup()
            tryVerify(() => errorView.visible, 10000, "the error view")
            compare(errorView.message, "服務錯誤")
            verify(controls() === null, "no connect controls under the error view")
            Harness.shot(root, "connect-9-node-lookup-failed")
            App.darkTheme = true
            Harness.shot(root, "connect-9-node-lookup-failed-dark")
            App.darkTheme = false

            mouseClick(findChild(errorView, "retryButton"))
            tryVerify(() => controls() !== null, 10000, "the connect controls after the retry")
            verify(!errorView.visible)
            verify(Harness.currentNodeId() !== 0, "the recommended node")
        }

        function test_e_theModeButtonShowsTheMode() {
            compare(find("modeText").text, "全局代理")
        }
    }
}
