#include "controllers/diagnostics/diagnose_controller.h"

#include "controllers/diagnostics/diagnosis.h"
#include "controllers/diagnostics/diagnosis_report.h"
#include "platform/facilities.h"
#include "services/setting_service.h"
#include "services/support_contacts.h"
#include "util/app_info.h"
#include "util/log_file.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

namespace ravo {

namespace {
// Long enough for the cancellation to be seen before the screen goes.
constexpr std::chrono::milliseconds closeDelay{100};
} // namespace

DiagnoseController::DiagnoseController(Registry &registry, std::shared_ptr<Diagnosis> diagnosis, QObject *parent)
    : QObject(parent), m_registry(registry),
      m_diagnosis(diagnosis ? std::move(diagnosis) : Diagnosis::create(registry))
{
    // The contacts the support answers stored; an unreadable store leaves them empty.
    if (auto *settings = registry.find<SettingService>()) {
        try {
            const models::SupportInfo contacts = SupportContacts(*settings).read();
            m_officialUrl = contacts.officialUrl;
            m_email = contacts.email;
            m_groupUrl = contacts.groupUrl;
        } catch (const SupportContactsUnreadable &e) {
            qCWarning(lcApp) << "stored support contacts unreadable:" << e.what();
        }
    }
    connect(m_diagnosis.get(), &Diagnosis::stateChanged, this, &DiagnoseController::stateChanged);
    connect(m_diagnosis.get(), &Diagnosis::resultsChanged, this, &DiagnoseController::resultsChanged);
}

DiagnoseController::~DiagnoseController() = default;

void DiagnoseController::onClose()
{
    if (isRunning())
        spawn(m_diagnosis->cancel(), QStringLiteral("diagnosis cancel"));
}

bool DiagnoseController::interceptBack()
{
    if (!isRunning())
        return false;
    spawn(cancelThenClose(), QStringLiteral("diagnose leave"));
    return true;
}

QCoro::Task<> DiagnoseController::cancelThenClose()
{
    const QPointer<DiagnoseController> alive(this);
    spawn(m_diagnosis->cancel(), QStringLiteral("diagnosis cancel"));
    co_await QCoro::sleepFor(closeDelay);
    if (!alive)
        co_return;
    if (auto *navigator = m_registry.find<Navigator>())
        navigator->removePageOf(this);
}

bool DiagnoseController::isRunning() const
{
    return m_diagnosis->state() == Diagnosis::running;
}

QString DiagnoseController::stateText() const
{
    switch (m_diagnosis->state()) {
    case Diagnosis::cancelled: return QStringLiteral("診斷已取消");
    case Diagnosis::cancelling: return QStringLiteral("正在取消..");
    case Diagnosis::running: return QStringLiteral("正在診斷..");
    case Diagnosis::finished: return QStringLiteral("診斷已完成");
    default: return QStringLiteral("診斷未開始");
    }
}

QString DiagnoseController::buttonText() const
{
    switch (m_diagnosis->state()) {
    case Diagnosis::idle: return QStringLiteral("開始診斷");
    case Diagnosis::running: return QStringLiteral("取消診斷");
    case Diagnosis::cancelling: return QStringLiteral("正在取消");
    default: return QStringLiteral("重新診斷");
    }
}

bool DiagnoseController::suggestions() const
{
    return m_diagnosis->results().at(Diagnosis::service) > 0;
}

bool DiagnoseController::serviceFailed() const
{
    return m_diagnosis->results().at(Diagnosis::service) == 3;
}

void DiagnoseController::press()
{
    switch (m_diagnosis->state()) {
    case Diagnosis::running: spawn(m_diagnosis->cancel(), QStringLiteral("diagnosis cancel")); break;
    case Diagnosis::cancelling: break;
    default: spawn(m_diagnosis->diagnose(), QStringLiteral("diagnosis")); break;
    }
}

void DiagnoseController::copyReport()
{
    const AppInfo &info = AppInfo::instance();
    const LogFile *log = m_registry.find<LogFile>();
    const DiagnosisReport report{
        QStringLiteral("%1 %2 (%3)").arg(info.displayName, info.version, info.versionCode),
        QStringLiteral("%1 %2 %3").arg(info.os, info.osVersion, info.model), stateText(), m_diagnosis->results(),
        log ? log->tail(reportLogLines) : QStringList()};
    m_registry.get<Clipboard>().setText(report.text());
    Messenger::show(Messenger::copiedText);
}

} // namespace ravo
