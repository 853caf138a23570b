import QtQuick
import Ravo
import Ravo.Controllers

// "問題詳情": the ticket's state and time, its title and text, then every message in order
// ("我" or "客服"). Reply is always offered; close only while the ticket is open.
AppLoaderPage {
    id: page
    title: "問題詳情"
    required property TicketController controller

    actions: [
        IconButton {
            objectName: "replyTicket"
            name: "reply"
            onClicked: page.controller.openReply()
        },
        IconButton {
            objectName: "closeTicket"
            // A check, not "×": it settles the ticket; "×" would read as leaving the screen.
            name: "task_alt"
            label: "關閉問題"
            visible: page.controller?.closable ?? false
            onClicked: page.controller.askToClose()
        }
    ]

    loader: function (force) { return page.controller.startLoad() }
    builder: Component {
        Column {
            property var value
            readonly property TicketController ticket: page.controller
            width: page.width
            leftPadding: 16
            rightPadding: 16
            bottomPadding: 32
            spacing: 12

            Item {
                width: parent.width - 32
                height: badge.height
                Rectangle {
                    id: badge
                    objectName: "detailBadge"
                    readonly property bool open: (ticket?.closable ?? false)
                    width: badgeText.implicitWidth + 16
                    height: badgeText.implicitHeight + 6
                    radius: height / 2
                    color: open ? Theme.primary : Theme.outline
                    Text {
                        id: badgeText
                        objectName: "detailState"
                        anchors.centerIn: parent
                        text: ticket?.stateText ?? ""
                        font: Typography.labelMedium
                        color: badge.open ? Theme.onPrimary : Theme.surface
                    }
                }
                Text {
                    anchors.right: parent.right
                    anchors.verticalCenter: badge.verticalCenter
                    text: ticket?.createdAt ?? ""
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }
            Text {
                objectName: "detailTitle"
                width: parent.width - 32
                text: ticket?.title ?? ""
                font.family: Typography.family
                font.pixelSize: 18
                font.bold: true
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "detailContent"
                width: parent.width - 32
                text: ticket?.content ?? ""
                font: Typography.bodyMedium
                color: Theme.onSurface
                wrapMode: Text.Wrap
                lineHeight: 1.2
            }
            Rectangle {
                objectName: "detailDivider"
                width: parent.width - 32
                height: 1
                color: Theme.outlineVariant
            }
            Repeater {
                model: ticket?.responses ?? []
                Rectangle {
                    required property var modelData
                    objectName: "ticketResponse"
                    width: parent.width - 32
                    height: message.implicitHeight + 24
                    radius: 12
                    color: modelData.mine ? Theme.secondaryContainer : Theme.primaryContainer
                    readonly property color ink: modelData.mine ? Theme.onSecondaryContainer : Theme.onPrimaryContainer
                    Column {
                        id: message
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 6
                        Item {
                            width: parent.width
                            height: author.implicitHeight
                            Text {
                                id: author
                                objectName: "responseAuthor"
                                text: modelData.mine ? "我" : "客服"
                                font: Typography.titleSmall
                                color: ink
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.verticalCenter: author.verticalCenter
                                text: modelData.createdAt
                                font: Typography.bodySmall
                                color: Theme.alpha(ink, 0.7)
                            }
                        }
                        Text {
                            objectName: "responseContent"
                            width: parent.width
                            text: modelData.content
                            font: Typography.bodyMedium
                            color: ink
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
