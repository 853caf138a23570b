#pragma once
// Behind the smart-mode rule screens: the rule list and its edit mode, the editor with its
// domain check and the strategy picker. Rules live in the two rule files the PAC server
// reads; after a change a live smart-mode connection rebuilds its PAC file.
#include "controllers/common/load_operation.h"
#include "controllers/settings/smart_url_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

namespace ravo {

class OrderedFileWriter;
class Registry;

class SmartUrlController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /settings/smart_url route")
    Q_PROPERTY(ravo::SmartUrlModel *rules READ rules CONSTANT)
    Q_PROPERTY(ravo::LoadOperation *operation READ operation NOTIFY loadChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(int strategySelection READ strategySelection WRITE setStrategySelection NOTIFY strategySelectionChanged)
    Q_PROPERTY(QStringList strategyNames READ strategyNameList CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    static inline const QStringList strategyNames = {QStringLiteral("直連"), QStringLiteral("代理")};
    static inline const QString invalidDomainText = QStringLiteral("請輸入有效域名");

    // The rule files live in rulesDir.
    explicit SmartUrlController(Registry &registry, QString rulesDir = proxy::user_rules::defaultDir(),
                                QObject *parent = nullptr);
    ~SmartUrlController() override;

    SmartUrlModel *rules() { return &m_rules; }
    LoadOperation *operation() const { return m_operation.get(); }
    bool editing() const { return m_editing; }
    int strategySelection() const { return m_strategySelection; }
    void setStrategySelection(int strategy);
    bool saving() const { return m_saving; }

    // Lists the rules of both files again; whether there are any.
    QCoro::Task<bool> load();
    // index -1 adds a rule; otherwise replaces the rule at index. Writes the files when the
    // list changed.
    void modify(int index, proxy::RuleStrategy strategy, const QString &domain);
    // Removes the rules at these positions; whether any was removed (the files follow).
    bool deleteRules(const QList<int> &indexes);
    // Writes both files from the list, without waiting for the disk.
    void syncToFile();
    // Completes when the files hold everything asked for so far.
    QCoro::Task<> written();

    // The list screen.
    Q_INVOKABLE ravo::LoadOperation *startLoad();
    Q_INVOKABLE void openEditor(int row = -1);
    Q_INVOKABLE void enterEditMode(int row);
    Q_INVOKABLE void toggleSelection(int row);
    Q_INVOKABLE void leaveEditMode();
    // Removes the selected rules and rebuilds a live smart-mode PAC file; leaves edit mode.
    Q_INVOKABLE void deleteSelected();

    // The editor: the position it edits (-1 for a new rule) from its route argument.
    Q_INVOKABLE int editorIndex(const QVariant &argument) const;
    // Selects the strategy of the rule at index (proxy for a new one); gives its domain.
    Q_INVOKABLE QString beginEdit(int index);
    // The refusal of the text as a domain, or an empty text.
    Q_INVOKABLE QString validateDomain(const QString &text) const;
    // Keeps the rule with the selected strategy, waits for a live PAC file to be rebuilt,
    // then goes back; the refusal otherwise.
    QCoro::Task<std::optional<QString>> save(int index, QString domain);
    Q_INVOKABLE void submit(int index, const QString &domain);
    Q_INVOKABLE void openStrategyPicker();

signals:
    void loadChanged();
    void editingChanged();
    void strategySelectionChanged();
    void savingChanged();

private:
    QCoro::Task<> rebuildPac();
    void setEditing(bool editing);
    void setSaving(bool saving);
    QString filePath(proxy::RuleStrategy strategy) const;
    QStringList strategyNameList() const { return strategyNames; }

    Registry &m_registry;
    QString m_rulesDir;
    SmartUrlModel m_rules;
    std::unique_ptr<OrderedFileWriter> m_writer;
    std::unique_ptr<LoadOperation> m_operation;
    bool m_loaded = false;
    bool m_editing = false;
    int m_strategySelection = int(proxy::RuleStrategy::proxy);
    bool m_saving = false;
};

} // namespace ravo
