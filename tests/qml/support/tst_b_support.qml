import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test
import "../common"

// The support screen's entries and their conditions, the FAQ and the agreements.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    ScreenTestCase {
        name: "Support"
        when: windowShown
        app: root.item

        property var original: ({})

        function initTestCase() {
            // The tickets file ran first in this app: a new account over its session.
            verify(Harness.signUp())
            waitHome()
            // The home frame learns the network-test addresses from the configuration.
            tryVerify(() => find("menu") !== null && find("menu").controller.config.netTestUrls.length === 3, 10000)
        }
        function cleanup() {
            Harness.setSupportContacts({ officialUrl: "https://ravo.example/", groupUrl: "https://t.me/ravo_example",
                                         email: "support@ravo.example", onlineEnabled: true })
            while (Navigator.currentName !== "/home" && Navigator.back()) {}
            Messenger.hide()
        }

        function openSupport() {
            Navigator.go("/support")
            waitRoute("/support")
            tryVerify(() => topScreen() !== null && !topScreen().loading, 5000)
            return topScreen()
        }
        function shownEntries() {
            return topScreen().controller.entries.map(entry => entry.title)
        }

        function test_networkTest_data() {
            return [
                { tag: "LITE", type: 5, days: 30, shown: true },
                { tag: "PREMIUM", type: 2, days: 30, shown: true },
                { tag: "trial", type: 4, days: 3, shown: false },
                { tag: "expired PRO", type: 1, days: -1, shown: false },
            ]
        }
        function test_networkTest(data) {
            verify(Harness.setPlan(data.type, data.days))
            openSupport()
            compare(find("networkTest") !== null, data.shown)
            compare(shownEntries().includes("網路檢測"), data.shown)
        }

        function test_entriesFollowThePlanWhileShown() {
            verify(Harness.setPlan(4, 3))
            openSupport()
            verify(!shownEntries().includes("網路檢測"))
            verify(Harness.setPlan(5, 30))
            tryVerify(() => find("networkTest") !== null, 3000, "rebuilt when the plan changes")
        }

        function test_contacts() {
            verify(Harness.setSupportContacts({ email: "", onlineEnabled: false }))
            openSupport()
            compare(shownEntries().slice(0, 3), ["常見問題", "官方網站", "官方群組"])
            verify(find("email") === null, "no e-mail, no 郵件聯繫")
            verify(find("online") === null)
            Navigator.back()

            verify(Harness.setSupportContacts({ email: "help@ravo.example", onlineEnabled: true }))
            openSupport()
            const mail = find("email")
            verify(mail !== null)
            compare(mail.title, "郵件聯繫")
            compare(mail.subtitle, "help@ravo.example", "the address as its second line")
            verify(find("online") !== null)
            compare(shownEntries().indexOf("問題反饋"), shownEntries().indexOf("在線客服") + 1)
        }

        function test_anAddressThatMayNotBeOpenedIsCopied() {
            verify(Harness.setSupportContacts({ groupUrl: "tg://resolve?domain=ravo" }))
            openSupport()
            const group = find("group")
            verify(group !== null)
            compare(group.url, "")
            mouseClick(group)
            tryCompare(Messenger, "text", "已複製")
            compare(Harness.clipboardText(), "tg://resolve?domain=ravo")
            compare(Navigator.currentName, "/support")
        }

        function test_inAppEntriesOpenTheirScreens() {
            openSupport()
            mouseClick(find("tickets"))
            waitRoute("/support/tickets")
            Navigator.back()
            mouseClick(find("questions"))
            waitRoute("/support/qa")
            Navigator.back()
            // The diagnosis, which otherwise only the network-error notice offers.
            mouseClick(find("diagnose"))
            waitRoute("/diagnose")
        }

        function test_faqNumbersItsQuestionsAndKeepsOnePanelOpen() {
            Navigator.go("/support/qa")
            waitRoute("/support/qa")
            tryVerify(() => !topScreen().loading && findChild(topScreen(), "questionPanel") !== null, 5000)
            const page = topScreen()
            const questions = page.controller.questions
            verify(questions.length >= 3)
            for (let i = 0; i < 3; ++i)
                verify(questions[i].header.startsWith((i + 1) + "、"), questions[i].header)
            verify(onTop(questions[0].header) !== null)
            const bodies = () => {
                const list = []
                for (let i = 0; i < questions.length; ++i)
                    list.push(findText(page, questions[i].answer).parent)
                return list
            }
            tryVerify(() => bodies()[0].height > 0, 1000, "the first one is open")
            verify(bodies()[1].height === 0)

            mouseClick(onTop(questions[1].header))
            compare(page.controller.openIndex, 1)
            tryVerify(() => bodies()[0].height === 0 && bodies()[1].height > 0, 1000, "one open at a time")
            mouseClick(onTop(questions[1].header))
            compare(page.controller.openIndex, -1)
            tryVerify(() => bodies()[1].height === 0, 1000)
        }

        function test_agreements_data() {
            return [
                { tag: "service", route: "/protocols/service", title: "用戶協議", phrase: "合理使用" },
                { tag: "privacy", route: "/protocols/private", title: "隱私協議", phrase: "我們不記錄的資料" },
            ]
        }
        function test_agreements(data) {
            Navigator.go(data.route)
            waitRoute(data.route)
            const page = topScreen()
            compare(page.title, data.title)
            tryVerify(() => page.controller.sections.length > 3, 3000)
            verify(page.controller.sections.some(section => section.title.includes(data.phrase)))
            verify(onTop(page.controller.sections[0].title) !== null)
        }

        function test_aFaqThatFailsOffersARetry() {
            Harness.freshClient() // nothing answered from the cache
            verify(Harness.fault("/api/v1/system/helps", 500))
            Navigator.go("/support/qa")
            waitRoute("/support/qa")
            const page = topScreen()
            const error = waitFor("errorView")
            compare(error.message, "服務錯誤")
            error.retry()
            tryVerify(() => findChild(page, "questionPanel") !== null, 5000)
        }
    }
}
