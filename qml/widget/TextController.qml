import QtQml

// The text of an input held outside it (a form's field), for `TextInput.controller`.
QtObject {
    property string text
}
