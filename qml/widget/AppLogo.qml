import QtQuick
import Ravo

// The logo: a disc of `background` with the mark tinted `foreground`.
AppLogoImage {
    property real size: 48
    width: size
    height: size
    background: Theme.primary
    foreground: Theme.onPrimary
}
