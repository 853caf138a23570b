#pragma once
// One copy of RavoVPN per user. The first launch holds a lock file for its whole life and serves
// a local socket beside it; a later launch finds the lock held, asks the first over the socket
// to bring its window forward and ends, before anything of App (engine, settings) starts.
//
// The lock decides, the socket only carries the request: whoever holds the lock is the one
// copy, so two launches at the same moment cannot both win, and a copy that was killed leaves a
// lock whose process is gone (QLockFile sees that by its pid and takes the lock over). Both
// files live in a folder only the user can enter (userFolder()), never under a name in the
// shared /tmp that another account could take first.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

namespace ravo {

class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        first,      // this process is the one copy: it holds the lock and serves later launches
        handedOver, // another copy runs and brought its window forward: end with status 0
        unanswered, // another copy holds the lock but did not answer within the patience
    };

    // `folder` holds the lock and the socket; it must be the user's own (see userFolder()).
    explicit SingleInstance(QString folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder (QStandardPaths::RuntimeLocation: on Linux $XDG_RUNTIME_DIR,
    // which Qt accepts only when it is the user's own with mode 0700). Where the session has
    // none that qualifies, a folder of mode 0700 in the user's own cache folder (never Qt's
    // /tmp/runtime-<user>); empty when not even that can be made (then no check is possible).
    static QString userFolder();

    // Decides once, at start-up: takes the lock (a stale one of a killed copy is taken over), or
    // hands over to the copy that holds it, retrying the connection while that copy is still
    // starting or ending for at most `patience`. Blocks; call it before the event loop runs.
    Role claim(std::chrono::milliseconds patience = std::chrono::seconds(10));

    QString lockFile() const;
    QString socketFile() const;

    // What a later launch sends, and the first copy's answer once it brought its window forward.
    static constexpr char kShowRequest[] = "show\n";
    static constexpr char kShownAnswer[] = "shown\n";

signals:
    // A later launch asked for the window (the first copy brings it forward).
    void showRequested();

private:
    void serve();
    void answer(class QLocalSocket *socket);
    bool askFirstCopy(std::chrono::milliseconds wait);

    QString m_folder;
    // Declared before the server, so the socket goes before the lock is released.
    QLockFile m_lock;
    QLocalServer m_server;
};

} // namespace ravo
