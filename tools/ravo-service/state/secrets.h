#pragma once

#include <QByteArray>
#include <QString>

namespace ravo::service {

// Random material and one-way forms of the secrets the service keeps. Passwords are
// stored as salted PBKDF2 and session tokens only as SHA-256, so a state file never
// holds a usable credential.
namespace secrets {

QString randomHex(int bytes);
QString randomDigits(int count);
QString randomCode(int length); // upper-case letters and digits
QString hashPassword(const QString &password);
bool verifyPassword(const QString &password, const QString &stored);
QByteArray tokenHash(const QString &token);

} // namespace secrets
} // namespace ravo::service
