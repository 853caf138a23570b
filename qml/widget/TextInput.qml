import QtQuick
import QtQuick as QQ
import QtQuick.Controls
import Ravo

// An outlined text field (radius 4, 16 of space) with its label on the border, an
// optional visibility toggle for passwords and an error line from `validator`.
Item {
    id: input
    property string label
    property string hint
    // Shown at first; with a `controller`, written into it once when the input is created.
    property var initialValue
    property int maxLength: 32767
    property bool password: false
    property bool autoFocus: false
    // Enter with "next" moves the focus on to the next field.
    property int textInputAction: Qt.EnterKeyNext
    // An object with a `text` property and its change signal that holds the text outside:
    // a TextController, or a form's FormField (Ravo.Controllers).
    property var controller: null
    // Returns an error text, or nothing when the value is fine.
    property var validator: null
    property alias text: field.text
    property alias field: field
    property string errorText: ""
    property bool obscured: true
    signal changed(string text)
    signal saved(string text)
    signal submitted()

    implicitWidth: 280
    implicitHeight: 56 + (errorText.length > 0 ? error.implicitHeight + 4 : 0)

    // Runs the validator; true when the value is accepted.
    function validate() {
        errorText = validator ? (validator.call(input, field.text) || "") : ""
        return errorText.length === 0
    }
    function save() { saved(field.text) }

    TextField {
        id: field
        width: parent.width
        height: 56
        placeholderText: input.hint
        maximumLength: input.maxLength
        enabled: input.enabled
        echoMode: input.password && input.obscured ? QQ.TextInput.Password : QQ.TextInput.Normal
        inputMethodHints: input.password
                          ? Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                          : Qt.ImhNone
        EnterKey.type: input.textInputAction
        focus: input.autoFocus
        font: Typography.bodyLarge
        color: enabled ? Theme.onSurface : Theme.alpha(Theme.onSurface, 0.38)
        placeholderTextColor: Theme.onSurfaceVariant
        leftPadding: 16
        rightPadding: input.password ? 52 : 16
        topPadding: 16
        bottomPadding: 16
        selectByMouse: true
        onTextEdited: {
            input.edited = true
            if (input.controller && input.controller.text !== text)
                input.controller.text = text
            if (input.errorText.length > 0)
                input.validate()
            input.changed(text)
        }
        onAccepted: {
            input.submitted()
            if (input.textInputAction === Qt.EnterKeyNext) {
                const next = field.nextItemInFocusChain(true)
                if (next && next !== field)
                    next.forceActiveFocus(Qt.TabFocusReason)
            }
        }
        background: Rectangle {
            radius: 4
            color: "transparent"
            border.width: field.activeFocus ? 2 : 1
            border.color: input.errorText.length > 0 ? Theme.error
                        : field.activeFocus ? Theme.primary
                        : field.enabled ? Theme.outline : Theme.alpha(Theme.onSurface, 0.12)
        }
        Component.onCompleted: if (input.autoFocus) forceActiveFocus()
    }

    Connections {
        target: input.controller
        function onTextChanged() {
            if (field.text !== input.controller.text)
                field.text = input.controller.text
        }
    }
    // Without a controller a bound initial value that arrives late still shows, until the
    // user has typed.
    property bool edited: false
    onInitialValueChanged: {
        if (!controller && !edited && initialValue !== undefined && initialValue !== null)
            field.text = initialValue
    }
    Component.onCompleted: {
        const given = initialValue !== undefined && initialValue !== null
        if (controller) {
            if (given)
                controller.text = initialValue
            field.text = controller.text
        } else if (given) {
            field.text = initialValue
        }
    }

    Rectangle {
        visible: input.label.length > 0
        x: 12
        y: -labelText.implicitHeight / 2
        width: labelText.implicitWidth + 8
        height: labelText.implicitHeight
        color: Theme.surface
        Text {
            id: labelText
            anchors.centerIn: parent
            text: input.label
            font: Typography.bodySmall
            color: input.errorText.length > 0 ? Theme.error : field.activeFocus ? Theme.primary : Theme.onSurfaceVariant
        }
    }

    // Never takes the keyboard focus, so typing and Enter's "next" go on in the fields.
    IconButton {
        objectName: "visibilityToggle"
        visible: input.password
        anchors.right: field.right
        anchors.rightMargin: 4
        anchors.verticalCenter: field.verticalCenter
        name: input.obscured ? "visibility_off" : "visibility"
        label: input.obscured ? "顯示密碼" : "隱藏密碼"
        focusPolicy: Qt.NoFocus
        onClicked: input.obscured = !input.obscured
    }

    Text {
        id: error
        visible: input.errorText.length > 0
        y: 60
        x: 16
        width: parent.width - 32
        text: input.errorText
        font: Typography.bodySmall
        color: Theme.error
        wrapMode: Text.Wrap
    }
}
