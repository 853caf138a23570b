/*
 * Loads the help questions and serves them to QML as numbered headers with answers. startLoad()
 * wraps load(), whose reply reaches publish() and replaces the whole list; toggle() keeps a single
 * open index, so at most one question is unfolded.
 */
#include "controllers/support/questions_controller.h"

#include "controllers/common/load_operation.h"
#include "controllers/common/screen_load.h"
#include "rpc/system.h"
#include "superio/transport.h"
#include "util/spawn.h"

namespace ravo {

QuestionsController::QuestionsController(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry)
{
}

QString QuestionsController::header(int index, const models::HelpInfo &help)
{
    // Numbers count from 1: index 0 gives "1、" and then the question.
    return QString::number(index + 1) + QStringLiteral("、") + help.q();
}

QCoro::Task<bool> QuestionsController::load()
{
    co_await forOwner(this, rpc::SystemProxy(superio::dioOf(m_registry)).helps(), &QuestionsController::publish);
    co_return true;
}

LoadOperation *QuestionsController::startLoad()
{
    return restartLoad(m_operation, m_registry, load(), this);
}

void QuestionsController::publish(QList<models::HelpInfo> questions)
{
    m_questions = std::move(questions);
    emit questionsChanged();
}

void QuestionsController::toggle(int index)
{
    // An index outside the current list, and so any index before the questions arrive, is ignored.
    if (index < 0 || index >= m_questions.size())
        return;
    // With 2 open, toggling 2 gives -1 and closes it, while toggling 3 opens 3 and closes 2.
    m_openIndex = m_openIndex == index ? -1 : index;
    emit openIndexChanged();
}

QVariantList QuestionsController::questionList() const
{
    QVariantList list;
    for (int i = 0; i < m_questions.size(); ++i) {
        list << QVariantMap{{QStringLiteral("header"), header(i, m_questions[i])},
                            {QStringLiteral("answer"), m_questions[i].a()}};
    }
    return list;
}

} // namespace ravo
