#pragma once
// The resource folder the host bundles on Linux, linked from the source and build trees: the
// rv-ss-local wrapper, the watchdog, the stand-ins for route and networksetup, the proxy helper
// and install_helper.sh.
// While the object lives, the stand-ins keep the simulated system proxy in a state file of its
// own and leave the desktop's proxy settings alone.
#include <QHash>
#include <QString>

#include <optional>

namespace ravo::test {

class StandinResources
{
public:
    // Builds `<root>/resources`; the state file is `<root>/system-proxy`.
    explicit StandinResources(const QString &root);
    ~StandinResources();
    StandinResources(const StandinResources &) = delete;
    StandinResources &operator=(const StandinResources &) = delete;

    const QString &folder() const { return m_folder; }
    const QString &proxyStateFile() const { return m_stateFile; }

    // Runs install_helper.sh as the host does: the helper goes to <dataHome>/Ravo (by default
    // $XDG_DATA_HOME/Ravo). The script's complaint when it fails.
    std::optional<QString> installHelper(const QString &dataHome = {}) const;

    // The simulated system proxy as the stand-ins recorded it (web_enabled, web_port,
    // auto_url, ...); empty before anything set it.
    QHash<QString, QString> systemProxy() const;

private:
    QString m_folder;
    QString m_stateFile;
};

} // namespace ravo::test
