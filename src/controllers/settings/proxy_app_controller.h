#pragma once
// Behind the per-application proxy screen ("分應用代理"): the applications and which are
// selected, the select-all row's two markers, and the list file "appFilter.list" written
// when the screen is left after a change. This platform lists no applications.
#include "controllers/common/load_operation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <memory>

namespace ravo {

class OrderedFileWriter;
class Registry;

struct ProxyApp
{
    QString id; // what the list file names the application by
    bool selected = false;
};

class ProxyAppController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /settings/proxy_app route")
    Q_PROPERTY(QVariantList apps READ appList NOTIFY appsChanged)
    Q_PROPERTY(bool selectAll READ selectAll NOTIFY markersChanged)
    Q_PROPERTY(bool allAlike READ allAlike NOTIFY markersChanged)
    Q_PROPERTY(QString selectAllText READ selectAllText NOTIFY markersChanged)
    Q_PROPERTY(ravo::LoadOperation *operation READ operation NOTIFY loadChanged)
public:
    static inline const QString fileName = QStringLiteral("appFilter.list");

    // The list file lives in folder (the application-support folder when empty); a written
    // file is followed, after settle, by a reconnect.
    explicit ProxyAppController(Registry &registry, QString folder = {},
                                std::chrono::milliseconds settle = std::chrono::milliseconds(100),
                                QObject *parent = nullptr);
    ~ProxyAppController() override;

    const QList<ProxyApp> &apps() const { return m_apps; }
    // For platforms that list applications (and tests): a new list, nothing changed yet.
    void setApps(QList<ProxyApp> apps);
    bool selectAll() const { return m_selectAll; }
    bool allAlike() const { return m_allAlike; }
    QString selectAllText() const;
    LoadOperation *operation() const { return m_operation.get(); }
    QString filePath() const;

    Q_INVOKABLE ravo::LoadOperation *startLoad();
    // The select-all row: flips every application whose flag equals the marker.
    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void toggle(int row);
    // Writes the selected applications, only when something changed if asked so; whether
    // the file was written.
    QCoro::Task<bool> writeConfig(bool onlyIfChanged);
    // Leaving the screen: the list is kept and a live connection takes it up, then it closes.
    QCoro::Task<> leave();
    Q_INVOKABLE void close();

signals:
    void appsChanged();
    void markersChanged();
    void loadChanged();

private:
    void updateMarkers();
    QVariantList appList() const;

    Registry &m_registry;
    QString m_folder;
    std::chrono::milliseconds m_settle;
    QList<ProxyApp> m_apps;
    QSet<int> m_changed;
    bool m_selectAll = false;
    bool m_allAlike = true;
    bool m_leaving = false;
    std::unique_ptr<OrderedFileWriter> m_writer;
    std::unique_ptr<LoadOperation> m_operation;
};

} // namespace ravo
