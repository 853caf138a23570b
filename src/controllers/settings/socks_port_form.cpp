/*
 * Edits a copy of the configured port and hands it to the settings controller only on submit().
 * That method validates, stores, waits for the reconnect and then navigates back, with the saving
 * flag blocking a second submission during the wait.
 */
#include "controllers/settings/socks_port_form.h"

#include "controllers/settings/settings_controller.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "services/vpn_service.h"
#include "util/spawn.h"

#include <QPointer>

namespace ravo {

SocksPortForm::SocksPortForm(Registry &registry, QObject *parent)
    : QObject(parent), m_registry(registry), m_settings(registry.get<SettingsController>())
{
    const int configured = m_settings.socksPort();
    m_automatic = configured < 1;
    if (!m_automatic)
        m_portText = QString::number(configured);
}

// The typed text is left alone, so switching back to a custom port shows it again.
void SocksPortForm::setAutomatic(bool automatic)
{
    if (m_automatic == automatic)
        return;
    m_automatic = automatic;
    emit automaticChanged();
}

void SocksPortForm::setPortText(const QString &text)
{
    if (m_portText == text)
        return;
    m_portText = text;
    emit portTextChanged();
}

QString SocksPortForm::validate() const
{
    if (m_automatic)
        return {};
    bool isNumber = false;
    // Parsed as 64 bits so that 99999999999, too large for an int, is reported as out of range and
    // not as no number. Empty text fails to parse.
    const qlonglong port = m_portText.toLongLong(&isNumber);
    if (!isNumber)
        return notANumberText;
    if (port < lowestPort || port > highestPort)
        return outOfRangeText;
    return {};
}

QCoro::Task<std::optional<QString>> SocksPortForm::submit()
{
    if (m_saving)
        co_return std::nullopt;
    if (const QString refusal = validate(); !refusal.isEmpty())
        co_return refusal;
    // The range check has passed, so the text fits an int; 0 stands for automatic, as in the
    // settings controller.
    const int port = m_automatic ? 0 : m_portText.toInt();
    QPointer<SocksPortForm> self(this);
    Navigator &navigator = m_registry.get<Navigator>();
    // An unchanged port skips the store and the reconnect and goes straight back.
    if (port != m_settings.socksPort()) {
        m_settings.setSocksPort(port);
        setSaving(true);
        // Only a live connection reconnects; it then listens on the new port.
        co_await m_registry.get<VpnService>().reconnect();
        if (!self)
            co_return std::nullopt;
        setSaving(false);
    }
    navigator.back();
    co_return std::nullopt;
}

void SocksPortForm::save()
{
    spawn(submit(), QStringLiteral("SOCKS5 port"));
}

void SocksPortForm::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

} // namespace ravo
