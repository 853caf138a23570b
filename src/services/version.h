#pragma once
// The update checker: asks the service whether a newer release exists and leads the user
// to it, either by opening the offer's address or by downloading the installer inside
// the application and opening it. The service decides whether there is an offer; the
// application never compares version numbers itself.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ravo {

class Registry;

class Version : public QObject
{
    Q_OBJECT
public:
    // Opens an address as the app's links do (deep links as routes, others with the system).
    using OpenUrl = std::function<QCoro::Task<>(QString url)>;

    static inline const QString upToDateText = QStringLiteral("當前已經是最新版本");
    static inline const QString offerTitlePrefix = QStringLiteral("新版本可用 v");
    static inline const QString progressScreen = QStringLiteral("UpdateProgressDialog");

    Version(Registry &registry, OpenUrl openUrl, QObject *parent = nullptr);
    ~Version() override;

    // Completes when the offer dialog, if one was shown, closed. `interactive` shows the
    // up-to-date message and failures; the quiet check shows only an offer.
    QCoro::Task<> checkVersion(bool interactive = false);

    bool checking() const;
    // The installer the last in-application upgrade downloaded.
    std::optional<QString> downloadedFile() const;

    // Where the installer of `uri` is saved in `folder`: "app" plus the extension of the
    // URI's path when it is a plain one (letters and digits), so the service's address
    // can never steer the path.
    static QString installerPath(const QString &folder, const QString &uri);

    struct State;

private:
    // Shared with running checks and downloads, which may outlive this object (the about
    // screen closes while its dialog is open).
    std::shared_ptr<State> m_state;
};

} // namespace ravo
