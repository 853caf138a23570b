#include "util/logger.h"

#include "util/log_file.h"
#include "util/log_redaction.h"

#include <atomic>
#include <mutex>

Q_LOGGING_CATEGORY(lcApp, "ravo")

namespace ravo {

namespace {
std::atomic<LogFile *> logFile{nullptr};
QtMessageHandler console = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString text = redactSecrets(message);
    if (LogFile *file = logFile.load(); file && type != QtDebugMsg)
        file->write(qFormatLogMessage(type, context, text));
#ifndef NDEBUG
    console(type, context, text);
#endif
}
} // namespace

void installLogFilter()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qSetMessagePattern(QStringLiteral(
            "%{time yyyy-MM-dd hh:mm:ss.zzz} %{if-debug}D%{endif}%{if-info}I%{endif}%{if-warning}W%{endif}"
            "%{if-critical}E%{endif}%{if-fatal}F%{endif} [%{category}] %{message}"));
#ifdef NDEBUG
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
#endif
        console = qInstallMessageHandler(handleMessage);
    });
}

void setLogFile(LogFile *file)
{
    logFile.store(file);
}

void forgetLogFile(LogFile *file)
{
    logFile.compare_exchange_strong(file, nullptr);
}

} // namespace ravo
