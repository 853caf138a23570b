import QtQuick
import QtQuick.Controls
import Ravo
import Ravo.Controllers

// "智能代理自定義規則": the user's rules as cards, direct ones first. A tap edits a rule, a
// long press starts choosing rules to delete; the help page says how rules work.
AppLoaderPage {
    id: page
    title: "智能代理自定義規則"

    required property SmartUrlController controller
    readonly property bool editing: page.controller?.editing ?? false
    property bool helpShown: false

    loader: (force) => page.controller.startLoad()
    leading: page.editing ? closeEdit : null
    actions: [
        IconButton {
            objectName: "helpButton"
            visible: !page.editing
            name: "help_outline"
            onClicked: page.helpShown = true
        },
        IconButton {
            objectName: "deleteButton"
            visible: page.editing
            name: "delete"
            onClicked: page.controller.deleteSelected()
        }
    ]
    floatingButton: [
        Rectangle {
            objectName: "addButton"
            visible: !page.editing
            width: 56
            height: 56
            radius: 16
            color: Theme.primaryContainer
            Icon {
                anchors.centerIn: parent
                name: "edit"
                color: Theme.onPrimaryContainer
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: page.controller.openEditor(-1)
            }
        }
    ]

    Component {
        id: closeEdit
        IconButton {
            objectName: "closeEditButton"
            name: "close"
            onClicked: page.controller.leaveEditMode()
        }
    }

    builder: Component {
        Item {
            property var value
            implicitHeight: rules.count > 0 ? list.implicitHeight + 96 : page.height - 64 - 48

            EmptyView {
                objectName: "emptyRules"
                anchors.centerIn: parent
                visible: rules.count === 0
                what: "自定義規則"
            }
            Column {
                id: list
                x: 16
                width: parent.width - 32
                spacing: 8
                Repeater {
                    id: rules
                    model: page.controller?.rules ?? null
                    delegate: Rectangle {
                        id: card
                        required property int index
                        required property string domain
                        required property int strategy
                        required property bool selected
                        objectName: "ruleCard"
                        width: list.width
                        height: 56
                        radius: 12
                        color: card.selected ? Theme.secondaryContainer : Theme.surfaceVariant

                        Icon {
                            id: mark
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            visible: page.editing
                            name: card.selected ? "check_circle" : "radio_button_unchecked"
                            size: 22
                            color: card.selected ? Theme.primary : Theme.onSurfaceVariant
                        }
                        Text {
                            x: page.editing ? 44 : 16
                            width: strategyText.x - x - 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.domain
                            font: Typography.bodyLarge
                            color: Theme.onSurface
                            elide: Text.ElideMiddle
                        }
                        Text {
                            id: strategyText
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.controller.strategyNames[card.strategy]
                            font.family: Typography.family
                            font.pixelSize: 14
                            font.bold: true
                            color: card.strategy === 1 ? Theme.primary : Theme.onSurface
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: page.editing ? page.controller.toggleSelection(card.index)
                                                    : page.controller.openEditor(card.index)
                            onPressAndHold: if (!page.editing) page.controller.enterEditMode(card.index)
                        }
                    }
                }
            }
        }
    }

    SmartUrlHelp {
        objectName: "smartUrlHelp"
        visible: page.helpShown
        onClosed: page.helpShown = false
    }
}
