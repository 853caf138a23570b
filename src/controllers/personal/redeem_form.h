#pragma once
// Behind the redeem screen (/personal/redeem, "兌換碼"): sends a reward code and shows what
// it granted, with "查看" when the service names a screen of this app to look at it.
#include "controllers/common/form_model.h"

#include <QVariantMap>

#include <optional>
#include <vector>

namespace ravo {

struct RouteDef;

class RedeemForm : public ravo::FormModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /personal/redeem route")
public:
    explicit RedeemForm(Registry &registry, QObject *parent = nullptr);

    // Empty when the code may be sent, else the text shown under the input.
    static QString validate(const QString &code);

    // A screen of the app a service link names: a "ravo" deep link or a plain route path
    // ("/personal/plans?x=1") that is one of `routes`. Anything else is not followed.
    struct Route
    {
        QString path;
        QVariantMap params;
    };
    static std::optional<Route> followableRoute(const QString &link, const std::vector<RouteDef> &routes);

protected:
    QCoro::Task<std::optional<QString>> act() override;

private:
    FormField *m_code;
};

} // namespace ravo
