import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test

// The settings screens as a user works them, signed in as the PRO demo account, with real
// connects through the engine and the emulator's shadowsocks nodes: the mode switch and the
// stand-in system proxy, custom rules in the PAC file Chromium reads, the fixed SOCKS5 port
// the local client listens on, and the dark theme.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    TestCase {
        name: "Settings"
        when: windowShown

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
        // The one on the page the user sees (pages below the top one are hidden).
        function find(name) {
            const shown = all(root.item, name).filter(item => item.visible)
            return shown.length > 0 ? shown[shown.length - 1] : null
        }
        function vpn() {
            return Harness.vpnService()
        }
        // A new page lays its rows out on the next frame: let one pass first.
        function settle() {
            wait(80)
        }
        function go(path) {
            Navigator.go(path)
            tryVerify(() => Navigator.currentName === path, 5000)
            settle()
        }
        function tap(name) {
            settle()
            const item = find(name)
            verify(item !== null, name + " is shown")
            mouseClick(item)
        }
        function backTo(path) {
            while (Navigator.currentName !== path && Navigator.stack.length > 1)
                Navigator.back()
            compare(Navigator.currentName, path)
        }
        function type(name, text) {
            settle()
            const input = find(name)
            input.field.forceActiveFocus()
            input.field.clear()
            for (const c of text)
                keyClick(c)
        }
        function connectNow() {
            if (Harness.vpnState() === 2)
                return
            backTo("/home")
            verify(Harness.useNode(1))
            mouseClick(find("connectButton"))
            tryVerify(() => Harness.vpnState() === 2, 30000, "connected")
        }
        function pacUrl() {
            return Harness.systemProxy().auto_url
        }
        // Opens the editor from the rule list, picks the strategy and saves the domain.
        function addRule(strategy, domain) {
            tap("addButton")
            tryVerify(() => Navigator.currentName === "/settings/smart_url/edit", 5000)
            tryCompare(find("strategyRow"), "trailingText", "代理")
            if (strategy === "直連") {
                tap("strategyRow")
                tryVerify(() => Navigator.currentName === "/settings/smart_url/edit/strategy", 5000)
                tap("strategy0")
                Navigator.back()
                tryCompare(find("strategyRow"), "trailingText", "直連")
            }
            type("domainInput", domain)
            tap("saveButton")
            tryVerify(() => Navigator.currentName === "/settings/smart_url", 30000, "saved and back at the list")
        }
        // Who fetched the host's picture: the node's server at the far end of the tunnel, or
        // the browser itself (its process name) for a direct connection.
        function route(host, hosts) {
            return Routing.routes(pacUrl(), hosts || [host])[host]
        }
        function direct(fetcher) {
            return fetcher !== undefined && fetcher.startsWith("chrom")
        }
        function cards() {
            return all(root.item, "ruleCard").filter(card => card.visible)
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
            tryVerify(() => Navigator.currentName !== "/startup", 10000)
            verify(Harness.signIn("10000001"))
            closeFirstDialog()
            tryVerify(() => find("connectControls") !== null, 15000)
        }

        function cleanupTestCase() {
            Harness.disconnect()
        }

        function test_a_theModeRowsAreOneToggleAppliedAtOnceOnlyWhileConnected() {
            go("/settings")
            compare(find("smartRow").checked, false)
            compare(find("globalRow").checked, true)
            compare(find("socksPortRow").trailingText, "自動")
            tryVerify(() => find("websiteRow") !== null, 10000, "the emulator offers websites")

            // Disconnected: only the stored key changes.
            const before = Harness.systemProxy()
            tap("smartRow")
            tryCompare(find("smartRow"), "checked", true)
            compare(find("globalRow").checked, false)
            tryVerify(() => Routing.setting("proxy_mode") === 1, 2000)
            compare(Harness.systemProxy(), before, "no connection, no system proxy change")
            tap("smartRow") // the same row again is the other mode
            tryCompare(find("globalRow"), "checked", true)
            tryVerify(() => Routing.setting("proxy_mode") === 0, 2000)

            connectNow()
            go("/settings")
            const proxyPort = vpn().httpPort
            compare(Harness.systemProxy().web_enabled, "1")
            compare(Harness.systemProxy().web_port, String(proxyPort))
            compare(find("socksPortRow").trailingText, String(vpn().socksPort), "the port in use while connected")

            // Connected: the system proxy follows at once, both ways (either row toggles).
            tap("globalRow")
            tryVerify(() => Harness.systemProxy().auto_enabled === "1", 10000, "switched to the PAC file")
            verify(/^http:\/\/127\.0\.0\.1:\d+\/gfwlist\.pac$/.test(pacUrl()), pacUrl())
            compare(Harness.systemProxy().web_enabled, "0")
            compare(Routing.setting("proxy_mode"), 1)
            tap("smartRow")
            tryVerify(() => Harness.systemProxy().web_enabled === "1", 10000, "back to the local proxy")
            compare(Harness.systemProxy().auto_enabled, "0")
            compare(Harness.systemProxy().web_port, String(proxyPort))
            compare(Harness.vpnState(), 2)

            // The website switch: stored, and the connect screen's website button follows.
            tap("websiteRow")
            tryCompare(find("websiteRow"), "checked", false)
            tryVerify(() => Routing.setting("website_nav") === 0, 2000)
            backTo("/home")
            tryVerify(() => find("websiteButton") === null, 2000, "no website button")
            go("/settings")
            tap("websiteRow")
            tryVerify(() => Routing.setting("website_nav") === 1, 2000)
            backTo("/home")
            tryVerify(() => find("websiteButton") !== null, 2000)
        }

        function test_b_customRulesReachThePacFileTheBrowserReads() {
            const host = Routing.loopbackName()
            if (host === "")
                fail("this machine's name does not resolve to a loopback address")
            connectNow()
            go("/settings")
            if (!find("smartRow").checked)
                tap("smartRow")
            tryVerify(() => Harness.systemProxy().auto_enabled === "1", 10000)
            verify(direct(route(host)), "no rule: the machine's name goes direct")

            tap("smartUrlRow")
            tryVerify(() => Navigator.currentName === "/settings/smart_url", 5000)
            tryVerify(() => find("emptyRules") !== null && cards().length === 0, 5000, "the empty view")

            // An invalid domain is refused on the screen.
            tap("addButton")
            tryVerify(() => Navigator.currentName === "/settings/smart_url/edit", 5000)
            type("domainInput", "bad host")
            tap("saveButton")
            tryCompare(find("domainInput"), "errorText", "請輸入有效域名")
            compare(Navigator.currentName, "/settings/smart_url/edit")
            Navigator.back()

            // A proxy rule: the machine's name now leaves through the tunnel.
            addRule("代理", host)
            tryVerify(() => cards().length === 1, 20000)
            // The PAC file is rebuilt after the rules are on disk, some time after the card shows.
            // Each look starts a browser (seconds apiece under load or the sanitizer): a long bound.
            tryVerify(() => route(host) === "ss-server", 60000, "fetched by the node's server at the far end")

            // Direct for the same name, and for a domain the built-in list proxies: direct wins.
            addRule("直連", host)
            addRule("直連", "google.com")
            tryVerify(() => cards().length === 3, 5000)
            compare(cards().map(c => c.domain + " " + c.strategy), [host + " 0", "google.com 0", host + " 1"])
            tryVerify(() => {
                const now = Routing.routes(pacUrl(), [host, "www.google.com"])
                return direct(now[host]) && direct(now["www.google.com"])
            }, 60000, "the PAC file rebuilt with both direct rules")
            const routes = Routing.routes(pacUrl(), [host, "www.google.com"])
            verify(direct(routes[host]), "direct beats proxy for the same domain: " + routes[host])
            verify(direct(routes["www.google.com"]), "a direct rule beats the built-in list: " + routes["www.google.com"])

            // Delete both direct rules in edit mode: the proxy rule alone is left.
            mousePress(cards()[0])
            wait(1200)
            mouseRelease(cards()[0])
            tryVerify(() => find("deleteButton") !== null, 2000, "edit mode")
            verify(find("addButton") === null, "no adding while choosing")
            mouseClick(cards()[1])
            tap("deleteButton")
            tryVerify(() => cards().length === 1, 20000)
            verify(find("helpButton") !== null, "edit mode is over")
            tryVerify(() => route(host) === "ss-server", 60000, "the rebuilt PAC file")
            backTo("/settings")
        }

        function test_c_aFixedSocksPortIsWhereTheLocalClientListens() {
            connectNow()
            go("/settings")
            tap("socksPortRow")
            tryVerify(() => Navigator.currentName === "/settings/socks_port", 5000)
            compare(find("automaticRow").checked, true)
            verify(find("portInput") === null, "no field while automatic")
            tap("customRow")
            const cases = [{text: "1023", error: "自定義端口範圍：1024～65535"},
                           {text: "65536", error: "自定義端口範圍：1024～65535"},
                           {text: "ab", error: "無效的自定義端口"}]
            for (const c of cases) {
                type("portInput", c.text)
                tap("saveButton")
                tryCompare(find("portInput"), "errorText", c.error, 2000, c.text)
                compare(Navigator.currentName, "/settings/socks_port", c.text)
            }

            let states = []
            const record = () => states.push(Harness.vpnState())
            vpn().stateChanged.connect(record)
            const port = Routing.freePort()
            verify(port > 0)
            type("portInput", String(port))
            tap("saveButton")
            tryVerify(() => Navigator.currentName === "/settings", 60000, "reconnected and back")
            // The engine tells its listeners on the next turn.
            tryVerify(() => Harness.vpnState() === 2, 2000, "connected")
            verify(states.includes(0) && states[states.length - 1] === 2, "down and up again: " + states)
            compare(vpn().socksPort, port)
            tryVerify(() => Routing.listeners(port).join() === "rv-ss-local", 5000, "the local client on that port")
            compare(find("socksPortRow").trailingText, String(port))
            compare(Routing.setting("socks_port"), port)

            // The same port again: kept, no reconnect.
            states = []
            tap("socksPortRow")
            tryVerify(() => Navigator.currentName === "/settings/socks_port", 5000)
            compare(find("portInput").text, String(port))
            tap("saveButton")
            tryVerify(() => Navigator.currentName === "/settings", 5000)
            wait(300)
            compare(states, [], "no reconnect")

            // Automatic again: a port of the engine's own choice.
            tap("socksPortRow")
            tryVerify(() => Navigator.currentName === "/settings/socks_port", 5000)
            tap("automaticRow")
            tap("saveButton")
            tryVerify(() => Navigator.currentName === "/settings", 60000)
            tryVerify(() => Harness.vpnState() === 2, 2000, "connected")
            vpn().stateChanged.disconnect(record)
            verify(vpn().socksPort !== port && vpn().socksPort >= 12343 && vpn().socksPort < 20000, vpn().socksPort)
            tryVerify(() => Routing.listeners(vpn().socksPort).join() === "rv-ss-local", 5000)
            tryVerify(() => Routing.listeners(port).length === 0, 5000, "nobody on the fixed port any more")
            compare(Routing.setting("socks_port"), 0)
        }

        function test_d_theDarkThemeSwitchChangesEveryOpenScreenAndIsKept() {
            backTo("/home")
            const modeText = find("modeText")
            go("/settings")
            const lightText = String(modeText.color)
            compare(find("darkRow").checked, false)
            tap("darkRow")
            tryCompare(find("darkRow"), "checked", true)
            compare(App.darkTheme, true)
            verify(String(modeText.color) !== lightText, "the home frame below changed too")
            tryVerify(() => Routing.setting("dark_theme") === true, 2000, "stored")
            tap("darkRow")
            tryCompare(find("darkRow"), "checked", false)
            compare(String(modeText.color), lightText)
            tryVerify(() => Routing.setting("dark_theme") === false, 2000)
        }
    }
}
