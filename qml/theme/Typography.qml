pragma Singleton
import QtQuick
import Ravo

// The Material 3 type scale the screens use.
QtObject {
    readonly property string family: Theme.fontFamily
    readonly property string iconFamily: "Material Icons"

    readonly property font displaySmall: Qt.font({ family: family, pixelSize: 36, weight: Font.Normal })
    readonly property font headlineSmall: Qt.font({ family: family, pixelSize: 24, weight: Font.Normal })
    readonly property font titleLarge: Qt.font({ family: family, pixelSize: 22, weight: Font.Normal })
    readonly property font titleMedium: Qt.font({ family: family, pixelSize: 16, weight: Font.Medium, letterSpacing: 0.15 })
    readonly property font titleSmall: Qt.font({ family: family, pixelSize: 14, weight: Font.Medium, letterSpacing: 0.1 })
    readonly property font bodyLarge: Qt.font({ family: family, pixelSize: 16, weight: Font.Normal, letterSpacing: 0.5 })
    readonly property font bodyMedium: Qt.font({ family: family, pixelSize: 14, weight: Font.Normal, letterSpacing: 0.25 })
    readonly property font bodySmall: Qt.font({ family: family, pixelSize: 12, weight: Font.Normal, letterSpacing: 0.4 })
    readonly property font labelLarge: Qt.font({ family: family, pixelSize: 14, weight: Font.Medium, letterSpacing: 0.1 })
    readonly property font labelMedium: Qt.font({ family: family, pixelSize: 12, weight: Font.Medium, letterSpacing: 0.5 })
}
