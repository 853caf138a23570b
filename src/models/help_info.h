#pragma once
// One question and answer of the help centre, from `system.helps`.
#include <QJsonValue>
#include <QString>

namespace ravo::models {

class HelpInfo {
public:
    static HelpInfo fromJson(const QJsonValue &value, const QString &path = QStringLiteral("HelpInfo"));

    const QString &q() const { return m_q; }
    const QString &a() const { return m_a; }

    bool operator==(const HelpInfo &) const = default;

private:
    QString m_q;
    QString m_a;
};

} // namespace ravo::models
