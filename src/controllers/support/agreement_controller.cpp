/*
 * Turns a bundled JSON asset into the sections of an agreement screen. forRoute() takes title and
 * asset from the route, startLoad() runs load() as a load operation, and load() reads the file,
 * has parse() check it and announces the sections, which QML then fetches as a list of maps.
 */
#include "controllers/support/agreement_controller.h"

#include "controllers/common/load_operation.h"
#include "controllers/common/screen_load.h"
#include "core/navigator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ravo {

namespace {
// Where App bundles the files of assets/.
const QString bundlePrefix = QStringLiteral(":/Ravo/");
} // namespace

AgreementController::AgreementController(Registry &registry, QString title, QString assetPath, QObject *parent)
    : QObject(parent), m_registry(registry), m_title(std::move(title)), m_assetPath(std::move(assetPath))
{
}

std::unique_ptr<AgreementController> AgreementController::forRoute(Registry &registry, const RouteEntry &entry)
{
    const QVariantMap props = entry.screenProps();
    // The route names the asset relative to the bundle: "assets/text/a.json" becomes
    // ":/Ravo/assets/text/a.json".
    return std::make_unique<AgreementController>(registry, props.value(QStringLiteral("title")).toString(),
                                                 bundlePrefix + props.value(QStringLiteral("asset")).toString());
}

QList<AgreementController::Section> AgreementController::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Text that fails to parse gives a null document, which is no array either, so this one check
    // also covers broken JSON. An empty list passes and gives no sections.
    if (!document.isArray())
        throw AgreementUnreadable("not a JSON list: " + error.errorString().toStdString());
    QList<Section> sections;
    for (const QJsonValue &item : document.array()) {
        const QJsonValue title = item.toObject().value(QStringLiteral("title"));
        const QJsonValue content = item.toObject().value(QStringLiteral("content"));
        // One bad entry rejects the whole asset, so an agreement never shows with a section
        // silently left out.
        if (!title.isString() || !content.isString())
            throw AgreementUnreadable("a section without a title or content text");
        sections << Section{title.toString(), content.toString()};
    }
    return sections;
}

QCoro::Task<bool> AgreementController::load()
{
    QFile file(m_assetPath);
    if (!file.open(QIODevice::ReadOnly))
        throw AgreementUnreadable("cannot open " + m_assetPath.toStdString());
    // parse() throws before the assignment, so a failed load keeps the earlier sections and sends
    // no signal.
    m_sections = parse(file.readAll());
    emit sectionsChanged();
    co_return true;
}

LoadOperation *AgreementController::startLoad()
{
    return restartLoad(m_operation, m_registry, load(), this);
}

QVariantList AgreementController::sections() const
{
    QVariantList list;
    for (const Section &section : m_sections)
        list << QVariantMap{{QStringLiteral("title"), section.title}, {QStringLiteral("content"), section.content}};
    return list;
}

} // namespace ravo
