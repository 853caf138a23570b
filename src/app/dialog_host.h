#pragma once
// Messages and dialogs on the navigator's stack, and the back request of the window:
// a dialog on top gets it (and closes itself when dismissible), otherwise the top page
// is popped.
#include "util/messenger.h"

#include <QObject>

namespace ravo {

class Navigator;
class RouteEntry;

class NavigatorDialogHost : public QObject, public DialogHost
{
    Q_OBJECT
public:
    explicit NavigatorDialogHost(Navigator &navigator, QObject *parent = nullptr);
    ~NavigatorDialogHost() override;

    bool hasScreen() const override;
    std::optional<QString> currentName() const override;
    void openRoute(const QString &path) override;
    QCoro::Task<QVariant> openDialog(std::optional<QString> name, QString screen, QObject *payload,
                                     bool dismissible) override;
    bool closeTopDialog(const std::function<bool(const std::optional<QString> &)> &match,
                        const QVariant &result) override;
    void closeDialog(QObject *payload, const QVariant &result) override;

    // A tap outside the dialog: closes it (no result) when it is dismissible.
    Q_INVOKABLE void dismiss(QObject *entry);
    // The system back request (Escape).
    Q_INVOKABLE void back();

private:
    Navigator &m_navigator;
};

} // namespace ravo
