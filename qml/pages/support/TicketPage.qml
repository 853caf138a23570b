import QtQuick
import QtQuick.Controls
import Ravo
import Ravo.Controllers

// "問題反饋": the user's tickets in four tabs (all, awaiting, replied, closed), a pen button
// for a new one and a refresh. A ticket whose detail changed it reloads the list when that
// screen closes.
TabLoaderPage {
    id: page
    title: "問題反饋"
    tabs: ["全部", "待回復", "已回復", "已關閉"]
    required property TicketsController controller

    loader: function (force) { return page.controller.startLoad(force) }
    // A reload the controller starts itself (a changed ticket) shows here too.
    Connections {
        target: page.controller
        function onLoadChanged() { page.operation = page.controller.operation }
    }

    views: [
        Component { TicketList { model: page.controller?.all ?? null } },
        Component { TicketList { model: page.controller?.awaiting ?? null } },
        Component { TicketList { model: page.controller?.replied ?? null } },
        Component { TicketList { model: page.controller?.closed ?? null } }
    ]

    floatingButton: AbstractButton {
        id: fab
        objectName: "newTicket"
        implicitWidth: 56
        implicitHeight: 56
        hoverEnabled: true
        onClicked: page.controller.createTicket()
        contentItem: Icon {
            name: "edit"
            color: Theme.onPrimaryContainer
        }
        background: Rectangle {
            radius: 16
            color: Theme.primaryContainer
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Theme.onPrimaryContainer
                opacity: fab.pressed ? 0.12 : fab.hovered ? 0.08 : 0
            }
        }
    }

    // One tab: its tickets, or "暫無數據，" with the link to a new one.
    component TicketList: Item {
        id: tab
        property alias model: list.model

        ListView {
            id: list
            objectName: "ticketList"
            anchors.fill: parent
            clip: true
            delegate: Component {
                TicketRow {
                    required property var model
                    width: list.width
                    title: model.title
                    createdAt: model.createdAt
                    stateText: model.stateText
                    onTapped: page.controller.openTicket(model.ticketId)
                }
            }
            footer: Component { Item { width: 1; height: 88 } } // room under the floating button
        }
        Column {
            objectName: "emptyTickets"
            anchors.centerIn: parent
            visible: list.count === 0
            spacing: 16
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                source: "qrc:/Ravo/assets/images/empty.png"
                width: 150
                fillMode: Image.PreserveAspectFit
                sourceSize.width: 300
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                Text {
                    text: "暫無數據，"
                    font.family: Typography.family
                    font.pixelSize: 16
                    color: Theme.onSurfaceVariant
                }
                Text {
                    objectName: "submitFeedback"
                    text: "提交反饋"
                    font.family: Typography.family
                    font.pixelSize: 16
                    color: Theme.primary
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.controller.createTicket()
                    }
                }
            }
        }
    }
}
