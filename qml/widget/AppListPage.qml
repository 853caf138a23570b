import QtQuick
import Ravo

// A page with the medium app bar over a list of its children; the list always scrolls.
AppPage {
    id: page
}
