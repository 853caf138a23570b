#pragma once
// One question and answer of the help centre, from `system.helps`.
#include <QJsonValue>
#include <QString>

namespace ravo::models {

class HelpInfo {
public:
    static HelpInfo fromJson(const QJsonValue &value, const QString &path = QStringLiteral("HelpInfo"));

    const QString &q() const { return _q; }
    const QString &a() const { return _a; }

    bool operator==(const HelpInfo &) const = default;

private:
    QString _q;
    QString _a;
};

} // namespace ravo::models
