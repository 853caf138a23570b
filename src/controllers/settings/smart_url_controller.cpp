/*
 * Keeps the rule list in memory as the working copy and writes it out to one file per strategy.
 * Changes go through modify() or deleteRules(), which queue both files when the model reports a
 * change; save() and deleteSelected() then go on to rebuildPac(), which waits for the writer
 * before it resets smart mode. The editor takes its position from editorIndex(), and beginEdit()
 * sets the strategy selection that save() later reads. Work that outlives a call runs as a
 * coroutine and checks that the controller still exists before using it again.
 */
#include "controllers/settings/smart_url_controller.h"

#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "services/vpn_service.h"
#include "util/ordered_file_writer.h"
#include "util/spawn.h"

#include <QDir>
#include <QFile>
#include <QPointer>

namespace ravo {

namespace {
using proxy::RuleStrategy;
// Direct comes first because load() appends the files in this order, and the model's insertion
// rule relies on that grouping.
constexpr RuleStrategy strategies[] = {RuleStrategy::direct, RuleStrategy::proxy};

// A file that cannot be opened reads as an empty one, so a missing rule file is no error.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Any value but 0 (direct) is taken as proxy, the editor's default.
RuleStrategy strategyOf(int number)
{
    return number == int(RuleStrategy::direct) ? RuleStrategy::direct : RuleStrategy::proxy;
}
} // namespace

SmartUrlController::SmartUrlController(Registry &registry, QString rulesDir, QObject *parent)
    : QObject(parent), m_registry(registry), m_rulesDir(std::move(rulesDir)),
      m_writer(std::make_unique<OrderedFileWriter>())
{
}

// Defined here, where OrderedFileWriter is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
SmartUrlController::~SmartUrlController() = default;

QString SmartUrlController::filePath(RuleStrategy strategy) const
{
    return QDir(m_rulesDir).filePath(proxy::user_rules::fileName(strategy));
}

void SmartUrlController::setStrategySelection(int strategy)
{
    // Normalised before the comparison: 7 becomes proxy, and emits nothing if proxy is already
    // selected.
    strategy = int(strategyOf(strategy));
    if (m_strategySelection == strategy)
        return;
    m_strategySelection = strategy;
    emit strategySelectionChanged();
}

QCoro::Task<bool> SmartUrlController::load()
{
    // A write still under way is what the list must show.
    co_await written();
    QList<SmartUrl> rules;
    for (RuleStrategy strategy : strategies) {
        for (const QString &domain : proxy::user_rules::domainsOf(readAll(filePath(strategy))))
            rules << SmartUrl{strategy, domain};
    }
    // The rules are gathered in a local list first, so views see a single reset instead of a row
    // at a time.
    m_rules.reset(std::move(rules));
    m_loaded = true;
    co_return m_rules.rowCount() > 0;
}

void SmartUrlController::modify(int index, RuleStrategy strategy, const QString &domain)
{
    if (m_rules.modify(index, SmartUrl{strategy, domain}))
        syncToFile();
}

bool SmartUrlController::deleteRules(const QList<int> &indexes)
{
    const bool removed = m_rules.removeRules(indexes);
    if (removed)
        syncToFile();
    return removed;
}

// Both files are written each time, because a rule that changes strategy leaves one and enters the
// other.
void SmartUrlController::syncToFile()
{
    for (RuleStrategy strategy : strategies)
        m_writer->write(filePath(strategy), proxy::user_rules::fileText(m_rules.domains(strategy)));
}

QCoro::Task<> SmartUrlController::written()
{
    co_await m_writer->idle();
}

LoadOperation *SmartUrlController::startLoad()
{
    // The controller is passed as a parameter so that it lives in the coroutine's frame; a capture
    // would be lost with the lambda when startLoad() returns.
    auto loadRules = [](SmartUrlController *self) -> QCoro::Task<std::optional<QVariant>> {
        const bool any = co_await self->load();
        // An empty list is still a result, a QVariant holding false, not an empty optional.
        co_return QVariant(any);
    };
    m_operation = std::make_unique<LoadOperation>(m_registry, loadRules(this));
    emit loadChanged();
    return m_operation.get();
}

// A negative row leaves the argument out, and editorIndex() maps a missing argument to -1, a new
// rule.
void SmartUrlController::openEditor(int row)
{
    QVariantMap arguments;
    if (row >= 0)
        arguments.insert(QStringLiteral("index"), row);
    spawn(m_registry.get<Navigator>().open(routes::settingsSmartUrlEdit, {}, arguments), QStringLiteral("rule editor"));
}

void SmartUrlController::enterEditMode(int row)
{
    // Older marks go first, so edit mode starts with just this row marked.
    m_rules.clearSelection();
    m_rules.setSelected(row, true);
    setEditing(true);
}

void SmartUrlController::toggleSelection(int row)
{
    m_rules.setSelected(row, !m_rules.isSelected(row));
}

void SmartUrlController::leaveEditMode()
{
    m_rules.clearSelection();
    setEditing(false);
}

void SmartUrlController::deleteSelected()
{
    const QList<int> rows = m_rules.selectedRows();
    // The rebuild is spawned only if a rule really went, and edit mode ends at once without
    // waiting for it.
    if (!rows.isEmpty() && deleteRules(rows))
        spawn(rebuildPac(), QStringLiteral("rebuild the PAC file"));
    leaveEditMode();
}

QCoro::Task<> SmartUrlController::rebuildPac()
{
    // The PAC server reads the files when it starts: they must be on disk before. The screen
    // (and the services with it) may be gone by the time they are; then nothing is left to reset.
    const QPointer<SmartUrlController> self(this);
    co_await written();
    if (!self)
        co_return;
    co_await m_registry.get<VpnService>().resetSmartMode();
}

// With five rules, 0 to 4 pass; 5, a negative number or something not numeric gives -1, so the
// editor adds instead of replacing.
int SmartUrlController::editorIndex(const QVariant &argument) const
{
    bool isNumber = false;
    const int index = argument.toInt(&isNumber);
    return isNumber && index >= 0 && index < m_rules.rowCount() ? index : -1;
}

QString SmartUrlController::beginEdit(int index)
{
    const bool existing = index >= 0 && index < m_rules.rowCount();
    setStrategySelection(existing ? int(m_rules.rules()[index].strategy) : int(RuleStrategy::proxy));
    return existing ? m_rules.rules()[index].domain : QString();
}

QString SmartUrlController::validateDomain(const QString &text) const
{
    return proxy::user_rules::isDomain(text) ? QString() : invalidDomainText;
}

// The domain is taken by value because the coroutine may go on after the caller's string is gone.
// An empty optional means no refusal: it is returned on success, but also when a save is already
// running or the controller has gone.
QCoro::Task<std::optional<QString>> SmartUrlController::save(int index, QString domain)
{
    if (m_saving)
        co_return std::nullopt;
    if (const QString refusal = validateDomain(domain); !refusal.isEmpty())
        co_return refusal;
    QPointer<SmartUrlController> self(this);
    // An editor reached without the list (a deep link) adds to the rules on disk, never
    // replaces them.
    if (!m_loaded)
        co_await load();
    if (!self)
        co_return std::nullopt;
    // The strategy comes from the current selection, which the picker may have changed since
    // beginEdit().
    modify(index, strategyOf(m_strategySelection), domain);
    Navigator &navigator = m_registry.get<Navigator>();
    // Stays set until the rebuild is done, so a second save in that time returns at once.
    setSaving(true);
    co_await rebuildPac();
    if (!self)
        co_return std::nullopt;
    setSaving(false);
    navigator.back();
    co_return std::nullopt;
}

void SmartUrlController::submit(int index, const QString &domain)
{
    spawn(save(index, domain), QStringLiteral("save a rule"));
}

void SmartUrlController::openStrategyPicker()
{
    m_registry.get<Navigator>().go(routes::settingsSmartUrlEditStrategy);
}

void SmartUrlController::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    emit editingChanged();
}

void SmartUrlController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

} // namespace ravo
