#pragma once
// The colour roles of the current theme for the screens (Theme.primary, Theme.onPrimary,
// ...), from the light or dark scheme of the app's seed colour; they follow the dark
// theme switch live.
#include "app/theme/color_scheme.h"

#include <QColor>
#include <QQmlPropertyMap>

#include <optional>

namespace ravo {

class RavoApp;

class Theme : public QQmlPropertyMap
{
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
public:
    explicit Theme(RavoApp &app, QObject *parent = nullptr);

    bool dark() const { return m_dark; }
    // The Traditional Chinese face of this platform.
    static QString fontFamily();
    // The colour at that opacity (state layers, disabled content).
    Q_INVOKABLE QColor alpha(const QColor &color, qreal opacity) const;

signals:
    void darkChanged();

private:
    void apply(bool dark);

    RavoApp &m_app;
    // Built on first use: start-up pays only for the scheme it shows.
    std::optional<theme::ColorScheme> m_schemes[2];
    bool m_dark = false;
};

} // namespace ravo
