#pragma once
// Behind an agreement screen ("用戶協議", "隱私協議"): its sections, read from a bundled
// JSON asset holding a list of {title, content}. Bound to /protocols/service and
// /protocols/private, which name the title and the asset.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <stdexcept>

namespace ravo {

class LoadOperation;
class Registry;
class RouteEntry;

// An asset that is missing or not a list of {title, content} texts.
class AgreementUnreadable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class AgreementController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /protocols routes")
    Q_MOC_INCLUDE("controllers/common/load_operation.h")
    Q_PROPERTY(QString title READ title CONSTANT)
    // [{title, content}] in the asset's order.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
public:
    struct Section
    {
        QString title;
        QString content;
    };

    // `assetPath`: a file name, ":/..." for the bundled ones.
    AgreementController(Registry &registry, QString title, QString assetPath, QObject *parent = nullptr);
    // The title and the asset ("assets/text/....json", bundled under :/Ravo/) the route names.
    static std::unique_ptr<AgreementController> forRoute(Registry &registry, const RouteEntry &entry);

    QString title() const { return m_title; }
    QVariantList sections() const;

    // Reads the sections from the JSON text; throws AgreementUnreadable.
    static QList<Section> parse(const QByteArray &json);
    // Reads the asset. True; throws AgreementUnreadable.
    QCoro::Task<bool> load();
    Q_INVOKABLE ravo::LoadOperation *startLoad();

signals:
    void sectionsChanged();

private:
    Registry &m_registry;
    QString m_title;
    QString m_assetPath;
    QList<Section> m_sections;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
