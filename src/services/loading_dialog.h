#pragma once
// A modal wait indicator around one asynchronous operation. The two common failures
// become messages (a service refusal: the service-error message; a transport failure:
// the network-error notice) and the result is then none; any other failure reaches the
// caller. The operation is not cancelled; the dialog only keeps the user from starting
// another one meanwhile.
#include "util/capture.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

namespace ravo {

class LoadingDialogModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
public:
    explicit LoadingDialogModel(QString text, QObject *parent = nullptr) : QObject(parent), m_text(std::move(text)) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

class LoadingDialog
{
public:
    static inline const QString defaultText = QStringLiteral("正在加載...");

    // A void operation gives std::monostate on success.
    template<class T>
    using Result = std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>>;

    template<class T>
    static QCoro::Task<Result<T>> show(QCoro::Task<T> operation, QString text = defaultText)
    {
        Shown dialog = open(std::move(text));
        std::exception_ptr failure;
        Result<T> result = co_await capture(asResult(std::move(operation)), failure);
        co_await close(std::move(dialog));
        if (failure && !report(failure))
            std::rethrow_exception(failure);
        co_return result;
    }

    // Shows the message for a service refusal or a transport failure; false for any
    // other failure.
    static bool report(const std::exception_ptr &failure);

private:
    struct Shown
    {
        LoadingDialogModel *model = nullptr;
        std::optional<QCoro::Task<QVariant>> closed;
    };
    static Shown open(QString text);
    // Keeps an optional result nested, so none still means the dialog's failure.
    template<class T>
    static QCoro::Task<Result<T>> asResult(QCoro::Task<T> operation)
    {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(operation);
            co_return std::monostate{};
        } else {
            co_return co_await std::move(operation);
        }
    }
    static QCoro::Task<> close(Shown dialog);
};

} // namespace ravo
