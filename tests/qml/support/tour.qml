import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test
import "../common"

// Pictures of the support screens in both themes, for looking at them (not part of the test
// run); scripts/tour.sh takes them with the other tours.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    ScreenTestCase {
        name: "SupportTour"
        when: windowShown
        app: root.item

        function loaded() {
            tryVerify(() => topScreen() && !topScreen().loading, 5000)
            wait(300)
        }

        function tour(theme) {
            App.darkTheme = theme === "dark"
            Messenger.hide()
            waitStartup()
            verify(Harness.signUp())
            verify(Harness.setPlan(5, 30))
            waitHome()

            Navigator.go("/support")
            waitRoute("/support")
            loaded()
            shotAs(theme + "_1_support")
            Navigator.go("/support/qa")
            waitRoute("/support/qa")
            loaded()
            shotAs(theme + "_2_faq")
            Navigator.back()
            Navigator.go("/protocols/private")
            waitRoute("/protocols/private")
            loaded()
            shotAs(theme + "_3_privacy")
            Navigator.back()

            Navigator.go("/support/tickets")
            waitRoute("/support/tickets")
            loaded()
            shotAs(theme + "_4_tickets_empty")
            mouseClick(find("newTicket"))
            waitRoute("/support/tickets/create")
            mouseClick(find("segment1"))
            find("titleInput").field.forceActiveFocus()
            typeText("Cannot connect since yesterday")
            find("contentInput").field.forceActiveFocus()
            typeText("Every node times out after the update. Smart mode, macOS 14.")
            shotAs(theme + "_5_new_ticket")
            mouseClick(find("submitTicket"))
            waitRoute("/support/tickets")
            const id = Harness.newestTicketId()
            Harness.answerTicket(id, "您好，請在「網路檢測」中測試後把結果發給我們。")
            Harness.createTickets(2)
            mouseClick(find("refresh"))
            loaded()
            shotAs(theme + "_6_tickets")

            Navigator.go("/support/tickets/detail", { id: String(id) })
            waitRoute("/support/tickets/detail")
            loaded()
            mouseClick(find("replyTicket"))
            waitRoute("/support/tickets/detail/response")
            find("replyContent").field.forceActiveFocus()
            typeText("Done, the test shows packet loss on the first node.")
            shotAs(theme + "_7_reply")
            mouseClick(find("submitTicket"))
            waitRoute("/support/tickets/detail")
            wait(600)
            shotAs(theme + "_8_detail")
            mouseClick(find("closeTicket"))
            tryVerify(() => onTop("確定") !== null, 3000)
            shotAs(theme + "_9_close")
            mouseClick(onTop("取消"))
            while (Navigator.back()) {}
        }

        function test_light() { tour("light") }
        function test_dark() { tour("dark") }
    }
}
