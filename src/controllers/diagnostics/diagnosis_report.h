#pragma once
// The text "複製診斷資訊" puts on the clipboard for a support ticket: the app and system, the
// diagnosis's state and results, then the last lines of the log.
#include <QList>
#include <QString>
#include <QStringList>

namespace ravo {

struct DiagnosisReport
{
    QString app;         // product, version and build
    QString system;      // OS and version
    QString stateText;   // as the screen shows it
    QList<int> results;  // the three steps, as Diagnosis gives them
    QStringList logLines;

    QString text() const;
};

} // namespace ravo
