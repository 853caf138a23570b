/*
 * Keeps a light and a dark colour scheme, each built on first use from the app's constant seed
 * colour, and switches between them when RavoApp reports a change.
 */
#include "app/theme/theme.h"

#include "app/ravo_app.h"
#include "app/text_faces.h"

#include <QColor>

namespace ravo {

Theme::Theme(RavoApp &app, QObject *parent)
    : QObject(parent), m_app(app)
{
    apply(app.darkTheme());
    connect(&app, &RavoApp::darkThemeChanged, this, [this] { apply(m_app.darkTheme()); });
}

void Theme::apply(bool dark)
{
    auto &scheme = m_schemes[dark ? 1 : 0];
    // Filled before the early return below, so the constructor's first apply builds a scheme even
    // when the mode matches m_dark; role dereferences that slot unchecked.
    if (!scheme) {
        const theme::Argb seed = m_app.seedColor().rgba();
        scheme = dark ? theme::ColorScheme::dark(seed) : theme::ColorScheme::light(seed);
    }
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit schemeChanged();
    emit darkChanged();
}

QColor Theme::role(QStringView name) const
{
    return QColor::fromRgba(m_schemes[m_dark ? 1 : 0]->role(name.toString()));
}

QColor Theme::alpha(const QColor &color, qreal opacity) const
{
    QColor result = color;
    result.setAlphaF(float(opacity));
    return result;
}

QString Theme::fontFamily()
{
    return TextFaces::family();
}

} // namespace ravo
