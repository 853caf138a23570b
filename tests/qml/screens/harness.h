#pragma once
// The app as the screen tests see it: started once per run against a private service
// emulator, with temporary settings and a device of its own, and a few levers for the
// tests (the emulator's admin port, stored values, loads that fail on purpose).
#include <QObject>
#include <QVariant>

class QQmlEngine;

namespace ravo::testing {

class Harness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList launched READ launched NOTIFY launchedChanged)
public:
    explicit Harness(QObject *parent = nullptr);
    ~Harness() override;

    // Starts the emulator and the app; false with a reason on stderr when it cannot.
    bool start(QQmlEngine &engine);
    // Readies each test file's engine (the first one after start).
    void prepare(QQmlEngine &engine);

    // Back to a signed-out first run on the start-up screen.
    Q_INVOKABLE void signOut();
    // No node chosen, as right after a sign-up before the home frame picks one.
    Q_INVOKABLE void forgetNode();
    Q_INVOKABLE void setUserField(const QString &key, const QVariant &value);
    // The connection's state as the screens see it (0 to 3), without an engine behind it.
    Q_INVOKABLE void showConnectionState(int state);
    Q_INVOKABLE void replaceAll(const QString &path);
    // Opens a route with code-only arguments (such as "forceload"); returns its entry.
    Q_INVOKABLE QObject *openRoute(const QString &path, const QVariantMap &arguments);
    Q_INVOKABLE bool isLogged() const;
    // A load for the loading views: "empty" completes without a value, "expired" fails
    // with -401, "service" with another refusal, "network" with a transport failure,
    // "value" with the text "42".
    Q_INVOKABLE QObject *failingLoad(const QString &kind);
    // The same loads, completing only after `milliseconds`.
    Q_INVOKABLE QObject *delayedLoad(const QString &kind, int milliseconds);
    // The emulator's base address (it also serves pictures under /assets/).
    Q_INVOKABLE QString serviceUrl() const;
    QStringList launched() const;
    // For the picture tour.
    Q_INVOKABLE QString environment(const QString &name) const;
    Q_INVOKABLE void showAlert();
    Q_INVOKABLE void showNetworkError();
    Q_INVOKABLE int residentKiB() const;
    // What a real decoder (zbarimg) reads from the QR code in a picture file; empty when
    // it finds none.
    Q_INVOKABLE QString decodeQr(const QString &imageFile) const;
    // The system clipboard's text.
    Q_INVOKABLE QString clipboardText() const;

    // For the account screens.
    // A new account without password or e-mail, on a device identity of its own, signed in
    // as "立即體驗" signs in.
    Q_INVOKABLE bool signUpNewDevice();
    // The last code the emulator mailed to `email` (empty when none).
    Q_INVOKABLE QString emailCode(const QString &email) const;
    // The emulator's /admin/faults: add one (path, status, body, delay_ms, drop, times), or clear all.
    Q_INVOKABLE bool addFault(const QVariantMap &fault) const;
    Q_INVOKABLE void clearFaults() const;
    // The receive time-out of the API client's calls from now on.
    Q_INVOKABLE void setApiTimeout(int milliseconds);
    // Whether `text` appears in any file the app wrote (settings, caches) or in any line it logged.
    Q_INVOKABLE bool stored(const QString &text) const;
    Q_INVOKABLE bool logged(const QString &text) const;
    // Keep the line record going under the test framework's own handler: a test file that
    // looks at logged lines calls recordLog in initTestCase and endLogRecord in cleanupTestCase.
    Q_INVOKABLE void recordLog();
    Q_INVOKABLE void endLogRecord();

signals:
    void launchedChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ravo::testing
