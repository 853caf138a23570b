#pragma once
// What the download dialog of an in-application upgrade shows: the stage of the download,
// how far it got, and its one button. The dialog screen binds to it.
#include <QObject>
#include <QString>

#include <functional>

namespace ravo {

class UpdateProgress : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // The server did not say how large the file is: no fraction to show.
    Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(bool showContent READ showContent NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
public:
    enum class Stage { Running, Completed, Failed, Cancelled };

    static inline const QString runningTitle = QStringLiteral("正在下載");
    static inline const QString completedTitle = QStringLiteral("下載完成");
    static inline const QString failedTitle = QStringLiteral("下載失敗");
    static inline const QString cancelLabel = QStringLiteral("取消");
    static inline const QString closeLabel = QStringLiteral("關閉");

    using QObject::QObject;

    // Bytes received so far and the total, or a total below 1 when it is unknown.
    void setReceived(qint64 received, qint64 total);
    // Ends the running stage; later calls change nothing.
    void finish(Stage stage);
    // What the button does (the owner cancels the download and closes the dialog).
    void setOnButton(std::function<void()> action) { m_onButton = std::move(action); }

    Stage stage() const { return m_stage; }
    bool running() const { return m_stage == Stage::Running; }
    QString title() const;
    double progress() const;
    bool indeterminate() const { return running() && m_total < 1; }
    QString percentText() const;
    QString buttonText() const { return running() ? cancelLabel : closeLabel; }
    bool showContent() const { return m_stage != Stage::Cancelled; }
    qint64 received() const { return m_received; }

    Q_INVOKABLE void pressButton();

signals:
    void changed();

private:
    Stage m_stage = Stage::Running;
    qint64 m_received = 0;
    qint64 m_total = 0;
    std::function<void()> m_onButton;
};

} // namespace ravo
