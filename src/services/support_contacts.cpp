#include "services/support_contacts.h"

#include "core/preferences.h"
#include "services/setting_service.h"

namespace ravo {

namespace {
const QString officialUrlKey = QStringLiteral("stt_of_url");
const QString groupUrlKey = QStringLiteral("stt_gr_url");
// These names are the stored format: changing one makes values saved under it unreachable.
const QString emailKey = QStringLiteral("stt_email");
const QString onlineEnabledKey = QStringLiteral("stt_ol_enabled");
} // namespace

models::SupportInfo SupportContacts::read() const
{
    models::SupportInfo contacts;
    contacts.officialUrl = m_settings.getString(officialUrlKey).value_or(QString());
    contacts.email = m_settings.getString(emailKey).value_or(QString());
    contacts.onlineEnabled = m_settings.getBool(onlineEnabledKey).value_or(false);
    const std::optional<QString> groupUrl = m_settings.getCryptString(groupUrlKey);
    if (!groupUrl && m_settings.hasCryptString(groupUrlKey))
        throw SupportContactsUnreadable("the stored group address does not decrypt");
    contacts.groupUrl = groupUrl.value_or(QString());
    return contacts;
}

// An exception part way leaves the earlier values stored and the later ones as they were. Empty
// strings are stored, not removed.
QCoro::Task<> SupportContacts::write(models::SupportInfo contacts)
{
    co_await writeOfficialUrl(contacts.officialUrl);
    co_await writeGroupAndEmail(contacts.groupUrl, contacts.email);
    co_await m_settings.setBool(onlineEnabledKey, contacts.onlineEnabled);
}

std::optional<QString> SupportContacts::officialUrl() const
{
    // Unlike read, this does not translate a PreferencesTypeError, which reaches the caller as it
    // is.
    return m_settings.getString(officialUrlKey);
}

QCoro::Task<> SupportContacts::writeOfficialUrl(QString url)
{
    co_await m_settings.setString(officialUrlKey, url);
}

QCoro::Task<> SupportContacts::writeGroupAndEmail(QString groupUrl, QString email)
{
    co_await dropPlainGroupUrl();
    co_await m_settings.setCryptString(groupUrlKey, groupUrl);
    co_await m_settings.setString(emailKey, email);
}

QCoro::Task<> SupportContacts::dropPlainGroupUrl()
{
    co_await m_settings.setString(groupUrlKey, std::nullopt);
}

} // namespace ravo
