import QtQuick
import Ravo
import Ravo.Controllers

// The diagnosis (/diagnose): the Internet, name resolution and the service, each marked,
// then what to do about it; the contacts when the service could not be reached.
Item {
    id: page
    property RouteEntry route
    required property DiagnoseController controller
    readonly property var results: controller?.diagnosis?.results ?? [0, 0, 0]
    readonly property int diagnosisState: controller?.diagnosis?.state ?? 0
    // Room the message bar leaves under itself for the button.
    readonly property real messageInset: diagnoseButton.height + 24

    AppPage {
        anchors.fill: parent
        route: page.route
        title: "網路診斷"

        Column {
            width: parent.width
            topPadding: 16
            bottomPadding: 96
            spacing: 16

            StatusCircle {
                anchors.horizontalCenter: parent.horizontalCenter
                // The network test's ring: the two screens are one pair.
                size: 180
                strokeWidth: 5
                pixelSize: 20
                busy: page.diagnosisState === 1
                text: page.controller?.stateText ?? ""
            }
            Column {
                width: parent.width
                Repeater {
                    model: ["本地網路", "域名解析", "數據傳輸"]
                    CheckRow {
                        required property string modelData
                        required property int index
                        objectName: "step" + index
                        label: modelData
                        fairIcon: "error"
                        // Results count 1 good to 3 failed; the row's marks 1 poor to 3 good.
                        grade: [0, 3, 2, 1][Math.max(0, page.results[index] ?? 0)]
                    }
                }
            }
            Button {
                objectName: "copyReport"
                anchors.horizontalCenter: parent.horizontalCenter
                filled: false
                compact: true
                text: "複製診斷資訊"
                onClicked: page.controller.copyReport()
            }
            Column {
                objectName: "suggestions"
                x: 24
                width: parent.width - 48
                spacing: 8
                visible: page.controller?.suggestions ?? false
                Text {
                    text: "診斷建議"
                    font: Typography.titleMedium
                    color: Theme.onSurface
                }
                Text {
                    objectName: "advice"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: page.controller?.serviceFailed
                          ? "請前往官方網站下載最新版本安裝包或者通過以下方式聯繫Ravo官方團隊"
                          : "網絡檢測正常，請返回上級頁面重試"
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                }
                Column {
                    width: parent.width
                    visible: page.controller?.serviceFailed ?? false
                    ContactRow {
                        objectName: "officialContact"
                        label: "官方網站："
                        value: page.controller?.officialUrl ?? ""
                        link: value
                    }
                    ContactRow {
                        objectName: "emailContact"
                        label: "電郵："
                        value: page.controller?.email ?? ""
                        link: "mailto:" + value
                    }
                    ContactRow {
                        objectName: "groupContact"
                        label: "tg用戶群組："
                        value: page.controller?.groupUrl ?? ""
                        link: value
                    }
                }
            }
        }
    }

    Button {
        id: diagnoseButton
        objectName: "diagnoseButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        text: page.controller?.buttonText ?? ""
        enabled: page.diagnosisState !== -1
        onClicked: page.controller.press()
    }

    // "label value": the value opens with the system, or is copied with "已複製".
    component ContactRow: Row {
        id: contact
        property string label
        property string value
        property string link
        visible: value.length > 0
        width: parent.width
        height: 32
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: contact.label
            font: Typography.bodyMedium
            color: Theme.onSurface
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: contact.width - x
            text: contact.value
            elide: Text.ElideRight
            font: Typography.bodyMedium
            color: Theme.primary
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Ui.openLink(contact.link, contact.value)
            }
        }
    }
}
