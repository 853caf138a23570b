/*
 * Judges dark or light from the application palette and keeps the last answer in m_dark, which an
 * event filter updates, emitting changed() only when the answer flips.
 */
#include "platform/palette_color_scheme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace ravo {

namespace {
bool paletteIsDark()
{
    // Lightness runs from 0 to 255, so 127 is dark and 128 is light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}
} // namespace

PaletteColorScheme::PaletteColorScheme(QObject *parent) : DesktopColorScheme(parent), m_dark(paletteIsDark())
{
    qApp->installEventFilter(this);
}

std::optional<bool> PaletteColorScheme::prefersDark() const
{
    return m_dark;
}

bool PaletteColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees events of other objects too, hence the test of
    // watched.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && paletteIsDark() != m_dark) {
        m_dark = !m_dark;
        emit changed();
    }
    return DesktopColorScheme::eventFilter(watched, event);
}

} // namespace ravo
