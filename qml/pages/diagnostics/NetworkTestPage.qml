import QtQuick
import QtQuick as QQ
import Ravo
import Ravo.Controllers

// The network test (/network_test): five checks graded step by step, the node under test,
// one button that starts, cancels or repeats; the help button explains what to expect.
Item {
    id: page
    property RouteEntry route
    required property NetworkTestController controller
    readonly property var grades: controller?.test?.grades ?? [0, 0, 0, 0, 0]
    readonly property int testState: controller?.test?.state ?? 0
    // Room the message bar leaves under itself for the button.
    readonly property real messageInset: buttonArea.height + 24
    property bool helpOpen: false

    AppPage {
        anchors.fill: parent
        route: page.route
        title: "網路檢測"
        actions: [
            IconButton {
                objectName: "help"
                name: "help_outline"
                onClicked: page.helpOpen = true
            }
        ]

        Column {
            width: parent.width
            topPadding: 16
            bottomPadding: 96
            spacing: 16

            StatusCircle {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 180
                strokeWidth: 5
                pixelSize: 20
                busy: page.testState === 1
                text: page.controller?.stateText ?? ""
            }
            Text {
                objectName: "nodeLine"
                x: 24
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                text: page.controller?.nodeLine ?? ""
                elide: Text.ElideMiddle
                font: Typography.titleSmall
                color: Theme.onSurfaceVariant
            }
            Column {
                width: parent.width
                Repeater {
                    model: ["本地網路", "本地網速", "線路連線", "國際網路", "國際網速"]
                    CheckRow {
                        required property string modelData
                        required property int index
                        objectName: "check" + index
                        label: modelData
                        grade: page.grades[index] ?? 0
                    }
                }
            }
        }
    }

    Item {
        id: buttonArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        height: 48
        Button {
            objectName: "testButton"
            anchors.fill: parent
            visible: !(page.controller?.buttonBusy ?? false)
            text: page.controller?.buttonText ?? ""
            onClicked: page.controller.press()
        }
        WaveDots {
            anchors.centerIn: parent
            size: 40
            visible: page.controller?.buttonBusy ?? false
        }
    }

    // The introduction, over the whole screen.
    Rectangle {
        objectName: "helpSheet"
        anchors.fill: parent
        visible: page.helpOpen
        color: Theme.surface
        MouseArea { anchors.fill: parent }
        IconButton {
            objectName: "closeHelp"
            x: 4
            y: 8
            name: "close"
            onClicked: page.helpOpen = false
        }
        Column {
            x: 24
            y: 72
            width: parent.width - 48
            spacing: 16
            Text {
                text: "網路檢測說明"
                font: Typography.headlineSmall
                color: Theme.onSurface
            }
            Repeater {
                model: [
                    "1. 開始檢測前，請關閉其他所有代理或加速應用程式，並停用所有會消耗網路流量的應用程式。",
                    "2. 檢測需要一些時間，請耐心等待，可隨時手動取消檢測。退出檢測頁面或關閉應用會自動取消檢測。",
                    "3. 檢測過程中，請保持本應用始終顯示在最前端，不要將本應用切換到後台。",
                    "4. 網路檢測只會檢測當前選中的線路。",
                    "5. 檢測高速線路時會消耗高速流量。"
                ]
                Text {
                    required property string modelData
                    width: parent.width
                    text: modelData
                    wrapMode: Text.Wrap
                    lineHeight: 1.3
                    font: Typography.bodyLarge
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
}
