#pragma once
// One way for every part of the app to tell the user something: a transient message at
// the bottom of the window (Messenger) and modal questions (AppAlertDialog). Both work
// from anywhere, services included, through the screen stack the app installs as the
// DialogHost; with none installed (no screen yet) calls are dropped.
#include <QCoro/QCoroTask>
#include <QMarginsF>
#include <QObject>
#include <QRectF>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

namespace ravo {

// What messages and dialogs need of the screen stack; the app implements it over its
// navigator.
class DialogHost
{
public:
    virtual ~DialogHost() = default;

    static DialogHost *current();
    static void setCurrent(DialogHost *host);

    // False before the first screen exists.
    virtual bool hasScreen() const = 0;
    // Name of the topmost route; none when there is none or it is an unnamed dialog.
    virtual std::optional<QString> currentName() const = 0;
    virtual void openRoute(const QString &path) = 0;
    // Pushes a dialog route showing `screen` (a QML file of qml/dialogs) over `payload`;
    // completes with its result when it closes.
    virtual QCoro::Task<QVariant> openDialog(std::optional<QString> name, QString screen, QObject *payload,
                                             bool dismissible) = 0;
    // Closes the topmost route with `result` when it is a dialog and `match` accepts its
    // name (none for an unnamed one); false when nothing was closed.
    virtual bool closeTopDialog(const std::function<bool(const std::optional<QString> &)> &match,
                                const QVariant &result) = 0;
    // Closes the dialog showing `payload`, wherever it is.
    virtual void closeDialog(QObject *payload, const QVariant &result) = 0;
};

// The message area: at most one message at a time, a new one replaces the shown one.
class Messenger : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(int serial READ serial NOTIFY changed)
public:
    static inline const QString serviceErrorText = QStringLiteral("服務錯誤，請稍候再試");
    static inline const QString networkErrorText = QStringLiteral("網路錯誤, 請檢查網路或稍候再試");
    static inline const QString diagnoseLabel = QStringLiteral("診斷");
    static inline const QString copiedText = QStringLiteral("已複製");
    static constexpr std::chrono::milliseconds standardDuration{4000};
    static constexpr std::chrono::milliseconds networkErrorDuration{6000};

    // `diagnoseRoute`: where the network-error notice's "診斷" leads.
    explicit Messenger(QString diagnoseRoute, QObject *parent = nullptr);
    ~Messenger() override;

    // The message area the static calls reach.
    static Messenger *instance();

    static void show(const QString &text);
    // The network-error notice with its "診斷" action; not while a diagnose screen is on top.
    static void showNetworkError();
    static void showServiceError();

    // The same on this object (the static calls end here).
    void showMessage(const QString &text, std::chrono::milliseconds duration = standardDuration,
                     const QString &actionLabel = {}, const QString &actionRoute = {});
    Q_INVOKABLE void hide();
    // The action button: opens its route and hides the message.
    Q_INVOKABLE void triggerAction();

    bool visible() const { return m_visible; }
    QString text() const { return m_text; }
    QString actionLabel() const { return m_actionLabel; }
    QString actionRoute() const { return m_actionRoute; }
    int serial() const { return m_serial; }
    std::chrono::milliseconds duration() const { return m_duration; }

signals:
    void changed();

private:
    QString m_diagnoseRoute;
    bool m_visible = false;
    QString m_text;
    QString m_actionLabel;
    QString m_actionRoute;
    std::chrono::milliseconds m_duration{0};
    int m_serial = 0;
    QTimer m_timer;
};

// What an alert dialog shows; the dialog screen binds to it and calls back into it.
class AlertDialogModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QUrl contentComponent READ contentComponent CONSTANT)
    Q_PROPERTY(QVariantMap contentProperties READ contentProperties CONSTANT)
    Q_PROPERTY(QString okLabel READ okLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(bool hasOk READ hasOk CONSTANT)
    Q_PROPERTY(bool hasPadding READ hasPadding CONSTANT)
    Q_PROPERTY(QRectF padding READ paddingRect CONSTANT)
public:
    using QObject::QObject;

    QString title() const { return m_title.value_or(QString()); }
    QString text() const { return m_text; }
    QUrl contentComponent() const { return m_contentComponent; }
    QVariantMap contentProperties() const { return m_contentProperties; }
    QString okLabel() const { return m_okLabel; }
    QString cancelLabel() const { return m_cancelLabel; }
    bool hasOk() const { return m_hasOk; }
    bool hasPadding() const { return m_padding.has_value(); }
    // left, top, right, bottom as x, y, width, height
    QRectF paddingRect() const;

    Q_INVOKABLE void ok();
    Q_INVOKABLE void cancel();

private:
    friend class AppAlertDialog;
    std::optional<QString> m_title;
    QString m_text;
    QUrl m_contentComponent;
    QVariantMap m_contentProperties;
    QString m_okLabel;
    QString m_cancelLabel;
    bool m_hasOk = false;
    std::optional<QMarginsF> m_padding;
    std::function<void()> m_onOk;
    std::function<void()> m_onCancel;
};

// A modal question with up to two buttons, opened as a route named by its title.
class AppAlertDialog
{
public:
    struct Options
    {
        std::optional<QString> title;
        std::optional<QString> okLabel;
        std::optional<QString> cancelLabel;
        // Custom actions do not close the dialog; the caller does (closeTop).
        std::function<void()> onOk;
        std::function<void()> onCancel;
        std::optional<QMarginsF> padding;
        bool dismissible = true;
        // Do nothing when the topmost route already has this title.
        bool reuse = false;
        // A QML body instead of the text: the component and its properties.
        QUrl contentComponent;
        QVariantMap contentProperties;
    };

    // Completes with true (confirmed), false (cancelled) or none (dismissed, closed from
    // elsewhere, or suppressed by `reuse`).
    static QCoro::Task<std::optional<bool>> show(QString content, Options options);
    static QCoro::Task<std::optional<bool>> show(QString content);

    // The name of the topmost route (none when there is no route).
    static std::optional<QString> currentDialogName();
    static bool isDialogOpen(const QString &name);
    // Closes the topmost route when it is a dialog; for custom onOk/onCancel actions.
    static void closeTop(std::optional<bool> result = std::nullopt);
    // Closes every dialog over the screens, each as dismissed.
    static void closeAll();
};

} // namespace ravo
