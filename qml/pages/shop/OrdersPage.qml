import QtQuick
import Ravo
import Ravo.Controllers

import "../widget"

// "訂單": the user's orders in four tabs (all, paid, waiting for payment, cancelled); an
// order still waiting has "去支付", which opens its payment again.
TabLoaderPage {
    id: page
    title: "訂單"
    tabs: ["全部", "已支付", "支付中", "已取消"]
    required property OrdersController controller

    loader: function (force) { return page.controller.startLoad(force) }

    views: [
        Component { OrderList { model: page.controller?.all ?? null } },
        Component { OrderList { model: page.controller?.paid ?? null } },
        Component { OrderList { model: page.controller?.paying ?? null } },
        Component { OrderList { model: page.controller?.cancelled ?? null } }
    ]

    component OrderList: Item {
        property alias model: list.model

        ListView {
            id: list
            objectName: "orderList"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            topMargin: 12
            bottomMargin: 12
            spacing: 12
            clip: true
            delegate: Component {
                OrderCard {
                    required property var model
                    width: list.width
                    name: model.name
                    amount: model.amount
                    createdAt: model.createdAt
                    stateText: model.stateText
                    payable: model.payable
                    onPay: page.controller.repayOrder(model.orderId)
                }
            }
        }
        EmptyView {
            objectName: "noOrders"
            anchors.centerIn: parent
            visible: list.count === 0
            what: "訂單"
        }
    }
}
