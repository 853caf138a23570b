import QtQuick
import QtQuick.Layouts
import Ravo
import Ravo.Controllers

// The guide to the product and the first step: register with one tap or sign in.
Item {
    id: page
    property RouteEntry route
    required property WelcomeController controller

    Rectangle { anchors.fill: parent; color: Theme.surface }

    SafeWidget {
        anchors.fill: parent
        ColumnLayout {
            anchors.fill: parent
            anchors.topMargin: 24
            anchors.bottomMargin: 32
            spacing: 16

            Swiper {
                id: guide
                objectName: "guide"
                Layout.fillWidth: true
                Layout.fillHeight: true
                aspectRatio: 0.8
                itemSpacing: 0
                indicatorOffset: 5
                loop: false
                autoPlayInterval: 0
                controller: SwiperController { id: guideController }
                pages: [
                    Component { GuidePage { image: "guide_1.svg"; caption: "一鍵連線 操作簡單" } },
                    Component { GuidePage { image: "guide_2.svg"; caption: "多平台設備可同時使用" } },
                    Component { GuidePage { image: "guide_3.svg"; caption: "高品質全球加速"; last: true } }
                ]
                onIndexChanged: (index) => {
                    if (index === 2 && page.controller)
                        page.controller.showButtons = true
                }
            }

            RowLayout {
                id: buttons
                objectName: "welcomeButtons"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                spacing: 16
                visible: opacity > 0
                opacity: page.controller?.showButtons ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 500 } }

                Button {
                    objectName: "registerButton"
                    text: "立即體驗"
                    filled: true
                    onClicked: page.controller.startRegistration()
                }
                Button {
                    objectName: "loginButton"
                    text: "帳號登錄"
                    filled: false
                    onClicked: Navigator.go("/login")
                }
            }
        }
    }

    // One page of the guide: the picture above its caption; a click moves on, which the
    // pages before the last say under the caption.
    component GuidePage: Item {
        id: guidePage
        property string image
        property string caption
        property bool last: false

        Image {
            id: picture
            x: 32
            y: 32
            width: parent.width - 64
            height: parent.height - 64 - captionText.height - 16 - hint.height - 8
            source: "qrc:/Ravo/assets/images/" + guidePage.image
            sourceSize.width: width * 2
            sourceSize.height: height * 2
            fillMode: Image.PreserveAspectFit
        }
        Text {
            id: captionText
            anchors.horizontalCenter: parent.horizontalCenter
            y: picture.y + picture.height + 16
            text: guidePage.caption
            font: Typography.titleLarge
            color: Theme.onSurface
        }
        Text {
            id: hint
            objectName: "guideHint"
            anchors.horizontalCenter: parent.horizontalCenter
            y: captionText.y + captionText.height + 8
            visible: !guidePage.last
            text: "點擊圖片繼續"
            font: Typography.bodyMedium
            color: Theme.onSurfaceVariant
        }
        MouseArea {
            anchors.fill: parent
            enabled: !guidePage.last
            cursorShape: Qt.PointingHandCursor
            onClicked: guideController.gotoNext(500)
        }
        KeyboardAction {
            name: hint.text
            enabled: !guidePage.last
            onTriggered: guideController.gotoNext(500)
        }
    }
}
