#pragma once
// A node's connection profile: the "ssr://" text the service hands out for a node, read into
// the parameters of the local client process and the profile's validity time.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravo::proxy {

class Profile
{
public:
    // None for any text that is not a well-formed profile.
    static std::optional<Profile> parse(const QString &text);

    // Remaining validity in whole seconds (0 once it has run out), or -1 when unlimited.
    qint64 duration() const;

    QString server;
    QString port;
    QString method;
    QString password;
    QString protocol;
    QString protoparam;
    QString obfs;
    QString obfsparam;
    // 0 or less: unlimited.
    qint64 validitySeconds = 0;

private:
    QElapsedTimer m_validity;
};

// Base64 as profiles write it: either alphabet (URL-safe or standard), padding optional. Each
// decoded byte becomes the character of the same code (no UTF-8 reading). None when the text
// is not Base64.
std::optional<QString> decodeLenientBase64(QStringView text);

// The local client's arguments for a profile, each value one argument (empty ones included):
// -s server -p port -k password -m method -O protocol -G protoparam -o obfs -g obfsparam.
QStringList localClientArguments(const Profile &profile);

} // namespace ravo::proxy
