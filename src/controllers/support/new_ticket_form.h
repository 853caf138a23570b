#pragma once
// Behind "新建問題反饋": the problem type, a title of up to 32 characters and the
// description. Once sent, the ticket list (when open) reloads, "提交成功" shows and the
// form closes. Bound to /support/tickets/create.
#include "controllers/support/ticket_form.h"

#include <QVariantList>

namespace ravo {

class NewTicketForm : public TicketForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /support/tickets/create route")
    // [{label, code}] in the order the form offers them.
    Q_PROPERTY(QVariantList types READ types CONSTANT)
    Q_PROPERTY(QString typeCode READ typeCode WRITE setTypeCode NOTIFY formChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(int titleLimit READ titleLimit CONSTANT)
public:
    static constexpr int titleLimit() { return 32; }

    NewTicketForm(Registry &registry, quint64 routeId, QObject *parent = nullptr);
    static std::unique_ptr<NewTicketForm> forRoute(Registry &registry, const RouteEntry &entry);

    static QVariantList types();
    QString typeCode() const { return m_typeCode; }
    // Only the codes of `types`; anything else is ignored.
    void setTypeCode(const QString &code);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool canSubmit() const override;

protected:
    QCoro::Task<> request() override;
    QCoro::Task<> succeeded() override;

private:
    QString m_typeCode = QStringLiteral("1");
    QString m_title;
};

} // namespace ravo
