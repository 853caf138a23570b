#pragma once
// Small actions and formats the screens share: copying, opening menu links, and the
// number, size, duration, money and date formats.
#include <QDateTime>
#include <QObject>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>

namespace ravo {

class Clipboard;
class Links;

class ScreenHelpers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString version READ version CONSTANT)
public:
    ScreenHelpers(Links &links, Clipboard &clipboard, QObject *parent = nullptr);

    QString version() const;

    // The interactive update check of the about screen, provided by the update checker.
    using UpdateCheck = std::function<QCoro::Task<>()>;
    void setUpdateCheck(UpdateCheck check) { m_updateCheck = std::move(check); }
    Q_INVOKABLE void checkForUpdates();

    // Copies the text; with `notify`, says so (`notice`, or "已複製").
    Q_INVOKABLE void copy(const QString &text, bool notify = false, const QString &notice = {});
    // A menu link: opened when something can open it, else copied (`copyText` when given,
    // such as the address of a mail link) with "已複製".
    Q_INVOKABLE void openLink(const QString &url, const QString &copyText = {});
    Q_INVOKABLE bool isRouteUrl(const QString &url) const;
    Q_INVOKABLE void showMessage(const QString &text) const;
    // An argument the route was opened with (code-only inputs such as "forceload").
    Q_INVOKABLE QVariant routeArgument(QObject *route, const QString &key) const;

    Q_INVOKABLE QString toHumanSize(double bytes, double reference = 0) const;
    Q_INVOKABLE QString toHuman(double seconds) const;
    Q_INVOKABLE QStringList toHumanParts(double seconds) const;
    Q_INVOKABLE QString toCurrency(double cents) const;
    // Text cents give whole units, numbers two decimals.
    Q_INVOKABLE QString s2Y(const QVariant &cents) const;
    Q_INVOKABLE QString toLocalString(const QDateTime &value) const;

private:
    Links &m_links;
    Clipboard &m_clipboard;
    UpdateCheck m_updateCheck;
};

} // namespace ravo
