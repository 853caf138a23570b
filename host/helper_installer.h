#pragma once
// Installs the privileged proxy-configuration helper when it is missing, by running the
// bundled install_helper.sh (with administrator rights on macOS). Failures are silent:
// App checks for the helper before it touches the system proxy.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace ravo {

struct HelperInstallCommand
{
    QString program;
    QStringList arguments;
};

class HelperInstaller
{
public:
    HelperInstaller(QString helperPath, QString scriptPath);

    // Where the helper lives on this system.
    static QString defaultHelperPath();
    // The command that runs the script; the path travels as one argument, never as shell text.
    HelperInstallCommand command() const;
    QCoro::Task<> installIfMissing() const;

private:
    QString m_helperPath;
    QString m_scriptPath;
};

} // namespace ravo
