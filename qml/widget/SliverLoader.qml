import QtQuick
import Ravo

// The loader of a scrolling page: its loading and error views fill the rest of the page
// (`viewHeight`), its built content is as tall as it is.
Loader {
}
