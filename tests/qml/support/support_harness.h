#pragma once
// The whole app for the support screen tests, against a private service emulator, and the
// levers the tests pull: a new account of its own, its plan, answers from support, tickets
// made behind the screens' back, the service's contacts and faults, the clipboard, pictures.
#include <QObject>
#include <QVariant>

#include <memory>

class QQmlEngine;

namespace ravo::testing {

class SupportHarness : public QObject
{
    Q_OBJECT
public:
    explicit SupportHarness(QObject *parent = nullptr);
    ~SupportHarness() override;

    // Starts the emulator and the app; false with a reason on stderr when it cannot.
    bool start(QQmlEngine &engine);
    // Every test file gets an engine of its own; all of them show the one app.
    void attach(QQmlEngine &engine);

    // Registers a new device (a new account with a trial) and opens /home.
    Q_INVOKABLE bool signUp();
    // The account's plan becomes one of `type` for `days`; the app fetches the plans again.
    Q_INVOKABLE bool setPlan(int type, int days);
    // Tickets of the account made through the service (title "工單 <n>"); the newest id.
    Q_INVOKABLE int createTickets(int count);
    // Support answers the ticket; `userReplies` messages from the user follow.
    Q_INVOKABLE bool answerTicket(int ticketId, const QString &content);
    Q_INVOKABLE bool replyAsUser(int ticketId, int count);
    Q_INVOKABLE int newestTicketId() const;
    // The members given replace the service's support contacts (see /admin/support); the
    // app's next call asks the service again.
    Q_INVOKABLE bool setSupportContacts(const QVariantMap &contacts);
    // A new API client, without the answers the old one kept.
    Q_INVOKABLE void freshClient();
    Q_INVOKABLE bool fault(const QString &path, int status, int times = 1);
    Q_INVOKABLE void clearFaults();
    Q_INVOKABLE QString clipboardText() const;
    Q_INVOKABLE QString environment(const QString &name) const;
    // Saves a picture of the window when RAVO_SHOTS names a folder.
    Q_INVOKABLE void shot(QObject *item, const QString &name);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ravo::testing
