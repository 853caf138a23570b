import Ravo
import QtQuick
import QtTest
import Ravo.VersionTest

// The download dialog as the app's root draws it from the navigator's stack.
Item {
    id: top
    width: 420
    height: 760

    Loader {
        id: root
        anchors.fill: parent
        source: "qrc:/Ravo/qml/RavoApp.qml"
    }

    TestCase {
        name: "UpdateProgressDialog"
        when: windowShown && root.status === Loader.Ready

        function part(name) {
            return findChild(root.item, name)
        }

        function test_aDownloadFromStartToClose() {
            const model = VersionLab.openProgress()
            tryVerify(() => part("progressTitle") !== null, 3000, "the dialog is drawn")
            compare(part("progressTitle").text, "正在下載")
            compare(part("progressPercent").text, "0%")
            compare(part("progressButton").text, "取消")
            verify(part("progressContent").visible)

            VersionLab.receive(model, 333, 1000)
            compare(part("progressPercent").text, "33%")
            fuzzyCompare(part("progressBar").value, 0.333, 0.001)
            verify(!part("progressBar").indeterminate)

            VersionLab.receive(model, 2097152, -1)
            verify(part("progressBar").indeterminate, "no size, no fraction")
            compare(part("progressPercent").text, "2MB")

            VersionLab.finish(model, "completed")
            compare(part("progressTitle").text, "下載完成")
            compare(part("progressPercent").text, "100%")
            compare(part("progressBar").value, 1)
            compare(part("progressButton").text, "關閉")

            keyClick(Qt.Key_Escape)
            verify(part("progressTitle") !== null, "back does not close it")

            const presses = VersionLab.presses
            mouseClick(part("progressButton"))
            compare(VersionLab.presses, presses + 1)
            tryVerify(() => part("progressTitle") === null, 3000, "the button closed it")
        }

        function test_failedAndCancelled() {
            const failed = VersionLab.openProgress()
            tryVerify(() => part("progressTitle") !== null, 3000)
            VersionLab.finish(failed, "failed")
            compare(part("progressTitle").text, "下載失敗")
            compare(part("progressButton").text, "關閉")
            verify(part("progressContent").visible)
            mouseClick(part("progressButton"))
            tryVerify(() => part("progressTitle") === null, 3000)

            const cancelled = VersionLab.openProgress()
            tryVerify(() => part("progressTitle") !== null, 3000)
            VersionLab.finish(cancelled, "cancelled")
            verify(!part("progressContent").visible, "a cancelled download shows no content")
            mouseClick(part("progressButton"))
            tryVerify(() => part("progressTitle") === null, 3000)
        }
    }
}
