import QtQuick
import QtQuick as QQ
import QtTest
import Ravo
import Ravo.Test
import "../common"

// The four ticket screens as a user goes through them, against the emulator; support
// answers through its admin port.
Item {
    width: 420
    height: 760

    QQ.Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    ScreenTestCase {
        name: "Tickets"
        when: windowShown
        app: root.item

        property int ticketId: 0

        // A click on the row: it only lands when the list gives its rows room.
        function tapRow(title) {
            let row = onTop(title)
            while (row && row.objectName !== "ticketRow")
                row = row.parent
            verify(row !== null, "no row " + title)
            verify(row.height > 0, "the row of " + title + " has no height")
            mouseClick(row)
        }

        function initTestCase() {
            waitStartup()
            verify(Harness.signUp())
            waitHome()
        }

        function openList() {
            Navigator.go("/support/tickets")
            waitRoute("/support/tickets")
            tryVerify(() => topScreen() !== null && !topScreen().loading, 5000)
        }

        function test_a_aNewTicketFromTheEmptyList() {
            openList()
            const list = topScreen()
            compare(list.controller.all.count, 0)
            const link = waitFor("submitFeedback")
            verify(onTop("暫無數據，") !== null)
            mouseClick(link)
            waitRoute("/support/tickets/create")

            const form = topScreen().controller
            const submit = waitFor("submitTicket")
            compare(form.typeCode, "1", "線路 first")
            mouseClick(find("segment2"))
            compare(form.typeCode, "3")
            mouseClick(find("segment3"))
            compare(form.typeCode, "0", "其他")

            const title = find("titleInput")
            title.field.forceActiveFocus()
            typeText("   ")
            compare(find("titleCounter").text, "3/32")
            const content = find("contentInput")
            content.field.forceActiveFocus()
            typeText("nodes time out")
            compare(find("counter").text, "14/500")
            verify(!submit.enabled, "a title of spaces keeps 提交 disabled")

            title.field.forceActiveFocus()
            title.field.selectAll()
            typeText("abcdefghijklmnopqrstuvwxyz0123456") // 33
            compare(title.text.length, 32, "no 33rd character")
            compare(find("titleCounter").text, "32/32")
            compare(form.title, "abcdefghijklmnopqrstuvwxyz012345")
            verify(submit.enabled)

            mouseClick(submit)
            waitRoute("/support/tickets")
            tryCompare(Messenger, "text", "提交成功")
            const back = topScreen()
            tryCompare(back.controller.all, "count", 1, 5000, "the list reloaded")
            tryVerify(() => find("rowTitle") !== null, 5000)
            compare(find("rowTitle").text, "abcdefghijklmnopqrstuvwxyz012345")
            compare(find("rowState").text, "待回復")
            compare(back.controller.awaiting.count, 1)
            ticketId = Harness.newestTicketId()
            verify(ticketId > 0)
        }

        function test_b_supportAnswersAndARefreshShowsIt() {
            verify(Harness.answerTicket(ticketId, "請切換到香港 01 再試"))
            const list = topScreen()
            mouseClick(find("refresh"))
            tryVerify(() => !list.loading && find("rowState") !== null, 5000)
            compare(find("rowState").text, "已回復")
            compare(list.controller.replied.count, 1)
            compare(list.controller.awaiting.count, 0)
        }

        function test_c_leavingWithoutAChangeDoesNotReload() {
            const list = topScreen()
            const before = list.controller.operation
            tapRow("abcdefghijklmnopqrstuvwxyz012345")
            waitRoute("/support/tickets/detail")
            tryVerify(() => find("detailState") !== null && find("detailState").text === "已回復", 5000)
            compare(find("detailTitle").text, "abcdefghijklmnopqrstuvwxyz012345")
            Navigator.back()
            waitRoute("/support/tickets")
            wait(200)
            verify(list.controller.operation === before, "no reload")
        }

        function test_d_replyThenCloseAndTheListReloads() {
            const list = topScreen()
            const before = list.controller.operation
            tapRow("abcdefghijklmnopqrstuvwxyz012345")
            waitRoute("/support/tickets/detail")
            tryVerify(() => find("detailState") !== null && find("detailState").text === "已回復", 5000)
            verify(find("closeTicket").visible)
            const responses = () => findChild(topScreen(), "ticketResponse")
            verify(onTop("客服") !== null)

            mouseClick(find("replyTicket"))
            waitRoute("/support/tickets/detail/response")
            const submit = waitFor("submitTicket")
            verify(!submit.enabled)
            find("replyContent").field.forceActiveFocus()
            typeText("still slow")
            compare(find("counter").text, "10/500")
            mouseClick(submit)
            waitRoute("/support/tickets/detail")
            tryCompare(Messenger, "text", "提交成功")
            tryCompare(find("detailState"), "text", "待回復")
            verify(onTop("我") !== null, "my message shows")
            verify(onTop("still slow") !== null)
            verify(responses() !== null)

            mouseClick(find("closeTicket"))
            tryVerify(() => onTop("關閉該問題？") !== null, 3000)
            verify(onTop("關閉該問題反饋即表示該問題已解決") !== null)
            mouseClick(onTop("確定"))
            waitRoute("/support/tickets/detail")
            tryCompare(find("detailState"), "text", "已關閉")
            verify(!find("closeTicket").visible, "a closed ticket cannot be closed again")

            Navigator.back()
            waitRoute("/support/tickets")
            tryVerify(() => list.controller.operation !== before, 3000, "the list reloads")
            tryCompare(list.controller.closed, "count", 1, 5000)
            compare(list.controller.awaiting.count, 0)
            tryVerify(() => find("rowState") !== null && find("rowState").text === "已關閉", 5000)
        }

        function test_e_aTicketWithoutMessagesShowsOnlyTheDivider() {
            const fresh = Harness.createTickets(1)
            verify(fresh > 0)
            Navigator.go("/support/tickets/detail", { id: String(fresh) })
            waitRoute("/support/tickets/detail")
            tryVerify(() => find("detailDivider") !== null, 5000)
            compare(findChild(topScreen(), "ticketResponse"), null)
            Navigator.back()
        }

        function test_f_refusalsForTooManyOpenItems() {
            // Five open tickets are the most the service takes (one is open already).
            const newest = Harness.createTickets(4)
            verify(newest > 0)
            Navigator.go("/support/tickets/create")
            waitRoute("/support/tickets/create")
            const submit = waitFor("submitTicket")
            find("titleInput").field.forceActiveFocus()
            typeText("one more")
            find("contentInput").field.forceActiveFocus()
            typeText("please")
            mouseClick(submit)
            tryCompare(Messenger, "text", "未處理問題太多，無法提交新問題")
            compare(Navigator.currentName, "/support/tickets/create", "the form stays")
            tryVerify(() => submit.enabled, 3000, "usable again")
            compare(find("titleInput").text, "one more")
            Navigator.back()

            // Five messages without an answer are the most a ticket takes.
            verify(Harness.replyAsUser(newest, 5))
            Navigator.go("/support/tickets/detail", { id: String(newest) })
            waitRoute("/support/tickets/detail")
            tryVerify(() => find("detailState") !== null && find("detailState").text === "待回復", 5000)
            mouseClick(find("replyTicket"))
            waitRoute("/support/tickets/detail/response")
            find("replyContent").field.forceActiveFocus()
            typeText("hello?")
            mouseClick(waitFor("submitTicket"))
            tryCompare(Messenger, "text", "未處理留言太多，無法提交新留言")
            compare(Navigator.currentName, "/support/tickets/detail/response")
            Navigator.back()
            Navigator.back()
        }
    }
}
