import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

import "../widget"

// "套餐", the shop: a level selector when there is a choice, the plans of the chosen level
// as cards, the purchase sheet behind "立即購買", and the comparison of the levels behind
// the help icon (it also opens by itself once, the first time there is a choice).
Item {
    id: page
    property RouteEntry route
    required property PlansController controller

    AppLoaderPage {
        id: shop
        anchors.fill: parent
        visible: !page.controller.reloading
        route: page.route
        title: "套餐"
        refreshable: true
        loader: function (force) { return page.controller.startLoad(force) }
        actions: [
            IconButton {
                objectName: "comparePlans"
                name: "help_outline"
                visible: page.controller.canCompare
                onClicked: page.controller.openCompare()
            }
        ]
        builder: Component {
            Column {
                property var value
                width: shop.width
                topPadding: 8
                bottomPadding: 16
                spacing: 16

                SegmentedChoice {
                    objectName: "levels"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: page.controller.levels.length >= 2
                    width: 76 * page.controller.levels.length
                    options: page.controller.levels
                    value: page.controller.selectedLevel
                    onChosen: code => page.controller.selectedLevel = code
                }
                Repeater {
                    model: page.controller.cards
                    PlanCard {
                        id: card
                        x: 16
                        width: parent.width - 32
                        onBuy: page.controller.preBuy(card.planId)
                    }
                }
                EmptyView {
                    objectName: "noPlans"
                    visible: !page.controller.hasPlans
                    width: parent.width
                    height: 300
                    what: "套餐"
                }
            }
        }
    }

    // A reload after a purchase failed shows only the title and the wait.
    AppPage {
        anchors.fill: parent
        visible: page.controller.reloading
        route: page.route
        title: "套餐"
        WaveDots {
            objectName: "reloading"
            x: (page.width - width) / 2
            size: 48
        }
    }

    Connections {
        target: page.controller
        // A reload the controller starts itself shows in the page's loader too.
        function onLoadChanged() { shop.operation = page.controller.operation }
        function onCompareRequested() { compare.open() }
    }

    PlanComparePage {
        id: compare
        controller: page.controller
        width: page.width
        height: page.height
    }
}
