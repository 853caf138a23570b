import QtQuick
import Ravo

// The loader of a scrolling page: its loading and error views fill the rest of the page.
Loader {
    fillHeight: true
}
