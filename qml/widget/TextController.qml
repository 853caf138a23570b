import QtQml

// The text of an input held outside it (a form's field), for `TextInput.controller`. Any
// object with a `text` property serves the same way.
QtObject {
    property string text
}
