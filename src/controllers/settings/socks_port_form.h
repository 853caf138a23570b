#pragma once
// The SOCKS5 port screen ("Socks5端口設置"): automatic or a port of the user's own, checked
// before it is kept; a changed port reconnects a live connection so that it takes effect.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace ravo {

class Registry;
class SettingsController;

class SocksPortForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /settings/socks_port route")
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY automaticChanged)
    Q_PROPERTY(QString portText READ portText WRITE setPortText NOTIFY portTextChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    static inline const QString notANumberText = QStringLiteral("無效的自定義端口");
    static inline const QString outOfRangeText = QStringLiteral("自定義端口範圍：1024～65535");
    static constexpr int lowestPort = 1024;
    static constexpr int highestPort = 65535;

    // Starts from the settings controller's port, which must be registered.
    explicit SocksPortForm(Registry &registry, QObject *parent = nullptr);

    bool automatic() const { return m_automatic; }
    void setAutomatic(bool automatic);
    QString portText() const { return m_portText; }
    void setPortText(const QString &text);
    bool saving() const { return m_saving; }

    // The refusal of the current entry, or an empty text when it may be kept.
    Q_INVOKABLE QString validate() const;
    // Keeps a valid entry (reconnecting when the port changed) and goes back; the refusal
    // otherwise, and the screen stays.
    QCoro::Task<std::optional<QString>> submit();
    Q_INVOKABLE void save();

signals:
    void automaticChanged();
    void portTextChanged();
    void savingChanged();

private:
    void setSaving(bool saving);

    Registry &m_registry;
    SettingsController &m_settings;
    bool m_automatic = true;
    QString m_portText;
    bool m_saving = false;
};

} // namespace ravo
