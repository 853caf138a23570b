#include "controllers/diagnostics/diagnosis_report.h"

namespace ravo {

namespace {
QString resultText(int result)
{
    switch (result) {
    case -1: return QStringLiteral("檢查中");
    case 1: return QStringLiteral("正常");
    case 2: return QStringLiteral("不穩定");
    case 3: return QStringLiteral("失敗");
    default: return QStringLiteral("未檢查");
    }
}
} // namespace

QString DiagnosisReport::text() const
{
    static const QStringList steps = {QStringLiteral("本地網路"), QStringLiteral("域名解析"), QStringLiteral("數據傳輸")};
    QStringList lines = {QStringLiteral("應用：") + app, QStringLiteral("系統：") + system,
                         QStringLiteral("診斷：") + stateText};
    for (int i = 0; i < steps.size(); ++i)
        lines << steps[i] + QStringLiteral("：") + resultText(results.value(i));
    lines << QString() << QStringLiteral("最近日誌：");
    lines << (logLines.isEmpty() ? QStringList{QStringLiteral("（無）")} : logLines);
    return lines.join(u'\n') + u'\n';
}

} // namespace ravo
