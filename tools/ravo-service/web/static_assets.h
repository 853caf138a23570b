#pragma once

#include "net/http_message.h"

#include <QHash>

namespace ravo::service {

// Serves the generated pictures the records point at: /assets/icons/<name>.png (node
// icons), /assets/banners/<id>.png and /assets/sites/<id>.png.
class StaticAssets
{
public:
    HttpResponse serve(const QByteArray &path);

private:
    QHash<QByteArray, QByteArray> _cache;
};

} // namespace ravo::service
