import QtQuick
import QtTest
import Ravo
import Ravo.Test

// What every screen test over the whole app needs: the topmost route's screen, items on it by
// objectName or text, and waiting for a route.
TestCase {
    id: testCase
    // The RavoApp root the test file loaded.
    property Item app

    // The screen of the topmost route (a page or a dialog).
    function topScreen() {
        let top = null
        for (let i = 0; i < app.children.length; ++i) {
            const child = app.children[i]
            if (child.entry !== undefined && (top === null || child.z > top.z))
                top = child
        }
        if (top === null)
            return null
        for (let i = 0; i < top.children.length; ++i) {
            const part = top.children[i]
            if (part.item !== undefined && part.item !== null)
                return part.item
        }
        return null
    }
    function find(name) {
        const screen = topScreen()
        return screen ? findChild(screen, name) : null
    }
    function findText(item, text) {
        if (!item)
            return null
        if (item.text === text && item.visible)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findText(item.children[i], text)
            if (found)
                return found
        }
        if (item.contentItem && item.contentItem !== item) {
            const found = findText(item.contentItem, text)
            if (found)
                return found
        }
        return null
    }
    function onTop(text) { return findText(topScreen(), text) }
    // The rows of a list model, each with its roles as properties, for checks of what a
    // screen is handed (rows a list has not drawn yet included).
    Component {
        id: rowsReader
        Instantiator {
            delegate: QtObject {
                readonly property var row: model
            }
        }
    }
    function rows(listModel) {
        const reader = createTemporaryObject(rowsReader, testCase, { model: listModel })
        const found = []
        for (let i = 0; i < reader.count; ++i)
            found.push(reader.objectAt(i).row)
        return found
    }
    // Every item of that objectName on the top screen, in the order of its children (a
    // list's delegates in row order).
    function allOnTop(name) {
        const found = []
        const walk = item => {
            if (!item)
                return
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(topScreen())
        return found
    }
    function waitFor(name, timeout) {
        tryVerify(() => find(name) !== null && find(name).visible, timeout || 5000, "no " + name + " on " + Navigator.currentName)
        return find(name)
    }
    function tap(name) {
        const item = waitFor(name)
        mouseClick(item)
        return item
    }
    function tapText(text) {
        tryVerify(() => onTop(text) !== null, 5000, "no " + text + " on " + Navigator.currentName)
        mouseClick(onTop(text))
    }
    // The start-up screen hands over first: a sign-in before it would be replaced.
    function waitStartup() {
        tryVerify(() => Navigator.currentName !== "/startup", 10000, "the start-up screen stayed")
    }
    // The home frame after a sign-in or sign-up, with the dialogs it opened over itself (the
    // coupon offer) closed.
    function waitHome() {
        const home = () => Navigator.stack.find(entry => entry.name === "/home")
        tryVerify(() => home() !== undefined, 10000, "no home frame: " + Navigator.currentName)
        // The plan comparison is the home frame's last load step, sent after the coupon check.
        tryVerify(() => home().controller !== null && home().controller.config.planCompare.length > 0, 15000,
                  "the home frame did not finish loading")
        wait(1500)
        backHome()
    }
    function backHome() {
        // The payment screen asks before it goes ("退出支付嗎?"): confirmed here.
        for (let step = 0; step < 100 && Navigator.currentName !== "/home"; ++step) {
            const top = Navigator.stack[Navigator.stack.length - 1]
            if (top.name === "退出支付嗎?") {
                const below = Navigator.stack.length - 2
                top.payload.ok()
                tryVerify(() => Navigator.stack.length <= below, 5000, "the payment screen stayed")
            } else if (top.name === "/pay") {
                Navigator.back()
                tryCompare(Navigator, "currentName", "退出支付嗎?", 5000)
            } else if (!Navigator.back()) {
                break
            }
        }
        compare(Navigator.currentName, "/home")
    }
    function waitRoute(route, timeout) {
        tryCompare(Navigator, "currentName", route, timeout || 5000)
        wait(50) // the page is built on the next turns
    }
    function typeText(text) {
        for (const c of text)
            keyClick(c)
    }
    function shotAs(name) {
        const folder = Harness.environment("RAVO_SHOTS")
        if (folder.length > 0) {
            wait(400)
            Harness.shot(app, name)
        }
    }
}
