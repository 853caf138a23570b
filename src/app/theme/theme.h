/*
 * Exposes a set of named colours as read-only Qt properties, so that QML bindings re-read them
 * when a notify signal fires. Each colour getter is a thin wrapper that hands its own name, as a
 * string, to the private role(), so the lookup happens on every read and the object keeps no
 * separate copy per colour. No property has a WRITE accessor, which leaves apply() as the private
 * way to set the mode. The two signals split the notifications: darkChanged covers the flag alone,
 * schemeChanged covers the colours, and the font family has none because it is declared constant.
 */
#pragma once
// The colour roles of the current theme for the screens (Theme.primary, Theme.onPrimary,
// ...), from the light or dark scheme of the app's seed colour; they follow the dark
// theme switch live.
#include "app/theme/color_scheme.h"

#include <QColor>
#include <QObject>

#include <optional>

namespace ravo {

// A forward declaration is enough here, since this header only names the type in a reference
// parameter and a reference member.
class RavoApp;

// Adding a colour takes three matching edits: the Q_PROPERTY line with schemeChanged as its
// NOTIFY, the getter, and the string the getter passes to role(). Leaving out the NOTIFY would let
// a binding keep its old colour after a switch.
class Theme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QColor primary READ primary NOTIFY schemeChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY schemeChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY schemeChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY schemeChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY schemeChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY schemeChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY schemeChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY schemeChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY schemeChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY schemeChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY schemeChanged)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY schemeChanged)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY schemeChanged)
    Q_PROPERTY(QColor error READ error NOTIFY schemeChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY schemeChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY schemeChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY schemeChanged)
    Q_PROPERTY(QColor background READ background NOTIFY schemeChanged)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY schemeChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY schemeChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY schemeChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY schemeChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY schemeChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY schemeChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY schemeChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY schemeChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY schemeChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY schemeChanged)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface NOTIFY schemeChanged)
public:
    explicit Theme(RavoApp &app, QObject *parent = nullptr);

    // Returns the stored flag only; it does not ask the application object for the current
    // setting.
    bool dark() const { return m_dark; }
    // The family every text names (TextFaces).
    static QString fontFamily();
    // The colour at that opacity (state layers, disabled content).
    Q_INVOKABLE QColor alpha(const QColor &color, qreal opacity) const;

    // The u"" literals become QStringView without allocating a QString. The role is text and not
    // an identifier, so a misspelt name still compiles; nothing but a lookup at run time can
    // reveal it.
    QColor primary() const { return role(u"primary"); }
    QColor onPrimary() const { return role(u"onPrimary"); }
    QColor primaryContainer() const { return role(u"primaryContainer"); }
    QColor onPrimaryContainer() const { return role(u"onPrimaryContainer"); }
    QColor inversePrimary() const { return role(u"inversePrimary"); }
    QColor secondary() const { return role(u"secondary"); }
    QColor onSecondary() const { return role(u"onSecondary"); }
    QColor secondaryContainer() const { return role(u"secondaryContainer"); }
    QColor onSecondaryContainer() const { return role(u"onSecondaryContainer"); }
    QColor tertiary() const { return role(u"tertiary"); }
    QColor onTertiary() const { return role(u"onTertiary"); }
    QColor tertiaryContainer() const { return role(u"tertiaryContainer"); }
    QColor onTertiaryContainer() const { return role(u"onTertiaryContainer"); }
    QColor error() const { return role(u"error"); }
    QColor onError() const { return role(u"onError"); }
    QColor errorContainer() const { return role(u"errorContainer"); }
    QColor onErrorContainer() const { return role(u"onErrorContainer"); }
    QColor background() const { return role(u"background"); }
    QColor onBackground() const { return role(u"onBackground"); }
    QColor surface() const { return role(u"surface"); }
    QColor onSurface() const { return role(u"onSurface"); }
    QColor surfaceVariant() const { return role(u"surfaceVariant"); }
    QColor onSurfaceVariant() const { return role(u"onSurfaceVariant"); }
    QColor outline() const { return role(u"outline"); }
    QColor outlineVariant() const { return role(u"outlineVariant"); }
    QColor shadow() const { return role(u"shadow"); }
    QColor scrim() const { return role(u"scrim"); }
    QColor inverseSurface() const { return role(u"inverseSurface"); }
    QColor onInverseSurface() const { return role(u"onInverseSurface"); }

signals:
    // Bindings on the colours do not listen to this signal, so a mode change has to emit
    // schemeChanged as well for them to update.
    void darkChanged();
    // Shared by every colour property: one emission makes QML re-evaluate all bindings to any of
    // them.
    void schemeChanged();

private:
    void apply(bool dark);
    // This method is const and m_schemes is not mutable, so a lookup here cannot fill an empty
    // slot. A scheme has to be built by a non-const member before its colours are asked for.
    QColor role(QStringView name) const;

    // Held by reference, so the application object must outlive this one.
    RavoApp &m_app;
    // Built on first use: start-up pays only for the scheme it shows.
    std::optional<theme::ColorScheme> m_schemes[2];
    // Until something changes it, dark() reports false, the light side.
    bool m_dark = false;
};

} // namespace ravo
