#pragma once
// The support contacts as last learnt from the service, kept in the settings so that the
// support screen still has them when the service cannot be reached. The group address is
// stored encrypted.
#include "models/support_info.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

namespace ravo {

class SettingService;

class SupportContacts
{
public:
    explicit SupportContacts(SettingService &settings) : m_settings(settings) {}

    // What is stored, missing values (and values of another type) empty or false. Throws
    // SupportContactsUnreadable when the group address does not decrypt.
    models::SupportInfo read() const;
    QCoro::Task<> write(models::SupportInfo contacts);

    // The parts the home frame learns: the official site from the configuration, the group
    // and e-mail from the support answer.
    std::optional<QString> officialUrl() const;
    QCoro::Task<> writeOfficialUrl(QString url);
    QCoro::Task<> writeGroupAndEmail(QString groupUrl, QString email);
    // Only the encrypted copy of the group address is kept; a plain one from an early
    // version goes, also when the support answer could not be had.
    QCoro::Task<> dropPlainGroupUrl();

private:
    SettingService &m_settings;
};

class SupportContactsUnreadable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace ravo
