import QtQuick
import Ravo
import Ravo.Controllers

import "../widget"

// "套餐" of the personal centre: the plans the user holds, the one in force filled.
AppLoaderPage {
    id: page
    title: "套餐"
    refreshable: true
    required property UserPlansController controller

    loader: function (force) { return page.controller.startLoad(force) }
    builder: Component {
        Column {
            property var value
            width: page.width
            topPadding: 8
            bottomPadding: 16
            spacing: 12
            Repeater {
                model: page.controller.cards
                UserPlanCard {
                    x: 16
                    width: page.width - 32
                }
            }
            EmptyView {
                objectName: "noPlans"
                visible: page.controller.cards.count === 0
                width: page.width
                height: 300
                what: "套餐"
            }
        }
    }
}
