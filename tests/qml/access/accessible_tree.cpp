/*
 * Reads the accessibility tree of its own process through a Python script that is given the
 * process id. read() drops the last result and starts the script; finish() turns the script's JSON
 * into the controls or an error, and signals the change.
 */
#include "accessible_tree.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace ravo::testing {

void AccessibleTree::read()
{
    m_controls.clear();
    m_error.clear();
    // Each read() connects again; without the unique connection finish() would run several times
    // per reading.
    connect(&m_reader, &QProcess::finished, this, &AccessibleTree::finish, Qt::UniqueConnection);
    // The Debian interpreter: pyatspi is its package.
    m_reader.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(RAVO_ACCESS_DIR "/atspi_names.py"), QString::number(QCoreApplication::applicationPid())});
    if (!m_reader.waitForStarted(5000))
        m_error = QStringLiteral("the reader did not start: ") + m_reader.errorString();
    emit readingChanged();
}

void AccessibleTree::finish()
{
    const QJsonObject answer = QJsonDocument::fromJson(m_reader.readAllStandardOutput()).object();
    m_controls = answer.value(QStringLiteral("controls")).toArray().toVariantList();
    m_error = answer.value(QStringLiteral("error")).toString();
    // Output that is not a JSON object parses as an empty one, so a crashed script is reported
    // with its error output.
    if (answer.isEmpty())
        m_error = QStringLiteral("the reader failed: ") + QString::fromUtf8(m_reader.readAllStandardError());
    emit readingChanged();
}

} // namespace ravo::testing
