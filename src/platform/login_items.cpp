/*
 * Switches start at login by writing or deleting a single file, whose presence is the whole state.
 * FileLoginItem does the file work, while XdgAutostartEntry and LaunchAgent compute a path and
 * contents at construction and hand both to it. The helpers escape the program's path for the
 * format it is placed in.
 */
#include "platform/login_items.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace ravo {

namespace {
const QString appId = QStringLiteral(RAVO_APP_ID);

// An argument of a desktop entry's Exec key: quoted, with the characters the desktop-entry
// format reserves inside quotes escaped, and '%' doubled (field codes).
QString execArgument(QString argument)
{
    argument.replace(u'%', QStringLiteral("%%"));
    // The backslash has to come first: handled later, it would double the backslashes just put
    // before the other characters. A path part a$b becomes a\$b.
    for (const QChar c : {u'\\', u'"', u'`', u'$'})
        argument.replace(c, QStringLiteral("\\") + c);
    return u'"' + argument + u'"';
}

// A desktop entry's string value: no line breaks, backslashes escaped.
QString entryValue(QString value)
{
    // Backslashes go first here too, otherwise the one in the inserted \n would be doubled.
    return value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n"));
}

QString xmlText(QString text)
{
    return text.toHtmlEscaped();
}
} // namespace

FileLoginItem::FileLoginItem(QString path, QByteArray contents, QObject *parent)
    : LoginItem(parent), m_path(std::move(path)), m_contents(std::move(contents))
{
}

bool FileLoginItem::isEnabled() const
{
    // Only presence counts; the file's contents are not compared with m_contents.
    return QFile::exists(m_path);
}

bool FileLoginItem::setEnabled(bool on)
{
    // Switching off what is already off counts as success.
    if (!on)
        return !QFile::exists(m_path) || QFile::remove(m_path);
    // QSaveFile does not create missing folders, and a fresh account may lack this one. An
    // existing folder is fine for mkpath().
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    // The data goes to a temporary file that replaces the real one only in commit(), so a failure
    // at an earlier step leaves an existing entry untouched.
    QSaveFile file(m_path);
    // Each step is checked: QSaveFile::commit() alone reports success after a failed write.
    return file.open(QIODevice::WriteOnly) && file.write(m_contents) == m_contents.size() && file.flush()
           && file.error() == QFileDevice::NoError && file.commit();
}

// contents() is static, so it can be called here before the object is built.
XdgAutostartEntry::XdgAutostartEntry(const QString &program, QString configHome, QObject *parent)
    : FileLoginItem(QDir(configHome.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                              : configHome)
                        .filePath(QStringLiteral("autostart/") + appId + QStringLiteral(".desktop")),
                    contents(program), parent)
{
}

// The one arg() call with several values fills the places in a single pass, so a "%2" inside the
// program's path is not taken for a placeholder.
QByteArray XdgAutostartEntry::contents(const QString &program)
{
    // TryExec: once the program is uninstalled the desktop skips the entry.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=RavoVPN\n"
                          "Exec=%1 %2\n"
                          "TryExec=%3\n"
                          "Icon=%4\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(program), startedAtLoginArgument, entryValue(program), appId)
        .toUtf8();
}

LaunchAgent::LaunchAgent(const QString &program, QString home, QObject *parent)
    : FileLoginItem(QDir(home.isEmpty() ? QDir::homePath() : home)
                        .filePath(QStringLiteral("Library/LaunchAgents/") + appId + QStringLiteral(".plist")),
                    contents(program), parent)
{
}

// Each argument is a separate string element, so the path needs XML escaping but no quoting for
// spaces. RunAtLoad makes launchd start the program when it loads the agent, which happens at
// login.
QByteArray LaunchAgent::contents(const QString &program)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Label</key>
  <string>%1</string>
  <key>ProgramArguments</key>
  <array>
    <string>%2</string>
    <string>%3</string>
  </array>
  <key>RunAtLoad</key>
  <true/>
  <key>ProcessType</key>
  <string>Interactive</string>
</dict>
</plist>
)")
        .arg(xmlText(appId), xmlText(program), startedAtLoginArgument)
        .toUtf8();
}

} // namespace ravo
