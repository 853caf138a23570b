#pragma once
// What no log line may carry: tokens, passwords, keys, the credentials of a node's profile.
#include <QString>

namespace ravo {

// The line with every secret it shows replaced by "***": values of named secrets
// (`token=...`, `"password":"..."`, `Authorization: Bearer ...`), the password options of
// the local client's command line (`-k ...`), profile URIs (`ss://...`, `ssr://...`) and the
// user part of URLs (`https://user:pass@host`).
QString redactSecrets(QString line);

} // namespace ravo
