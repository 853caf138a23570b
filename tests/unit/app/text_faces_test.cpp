// The text faces as the app installs them from its resources: the build's cut holds every
// character of the product's own texts, and a character the service sends beyond it still draws,
// from the platform's full face rather than from a Japanese or Simplified one.
#include "app/text_faces.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace ravo {
namespace {

// The glyphs of text laid out in font, by the family of the face they come from.
QMap<QString, QList<quint32>> glyphsByFace(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QMap<QString, QList<quint32>> result;
    for (const QGlyphRun &run : layout.glyphRuns())
        result[run.rawFont().familyName()] += run.glyphIndexes();
    return result;
}

// The characters of the product's texts, gathered apart from the build's own gathering.
QSet<char32_t> productCharacters()
{
    const QString top = QStringLiteral(RAVO_TEST_SOURCE_DIR);
    const QList<std::pair<QString, QStringList>> places = {
        {QStringLiteral("qml"), {QStringLiteral("*.qml"), QStringLiteral("*.js")}},
        {QStringLiteral("src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}},
        {QStringLiteral("host"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}},
        {QStringLiteral("assets/text"), {QStringLiteral("*.json")}},
    };
    QSet<char32_t> found;
    for (const auto &[folder, patterns] : places) {
        QDirIterator files(top + u'/' + folder, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            for (char32_t c : QString::fromUtf8(file.readAll()).toUcs4()) {
                if (QChar::isPrint(c) && !QChar::isSpace(c))
                    found.insert(c);
            }
        }
    }
    return found;
}

class TextFacesTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { TextFaces::install(); }
};

TEST_F(TextFacesTest, TheCutIsEveryTextsDefaultInBothWeights)
{
    EXPECT_EQ(QGuiApplication::font().family(), TextFaces::productFamily);
    EXPECT_EQ(TextFaces::family(), TextFaces::productFamily);
    const QStringList styles = QFontDatabase::styles(TextFaces::productFamily);
    EXPECT_TRUE(styles.contains(QStringLiteral("Regular")) && styles.contains(QStringLiteral("Bold"))) << styles.join(u',').toStdString();
}

TEST_F(TextFacesTest, EveryCharacterOfTheProductsTextsIsInTheCut)
{
    const QSet<char32_t> characters = productCharacters();
    ASSERT_GT(characters.size(), 500);
    for (QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
        QFont font(TextFaces::productFamily);
        font.setWeight(weight);
        const QRawFont face = QRawFont::fromFont(font);
        ASSERT_EQ(face.familyName(), TextFaces::productFamily);
        QString missing;
        for (char32_t c : characters) {
            if (!face.supportsCharacter(c))
                missing += QString::fromUcs4(&c, 1);
        }
        EXPECT_TRUE(missing.isEmpty()) << face.styleName().toStdString() << " lacks " << missing.toStdString();
    }
}

TEST_F(TextFacesTest, AServiceTextBeyondTheCutDrawsFromThePlatformsFullFace)
{
    // 龘 is in no product text; 骨 is drawn differently in the Traditional and the other faces.
    for (QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::Bold}) {
        QFont font(TextFaces::family());
        font.setWeight(weight);
        ASSERT_FALSE(QRawFont::fromFont(font).supportsCharacter(U'龘'));
        const auto laidOut = glyphsByFace(font, QStringLiteral("連線龘骨"));
        EXPECT_EQ(laidOut.keys(), QStringList({TextFaces::platformFamily(), TextFaces::productFamily}));
        EXPECT_EQ(laidOut.value(TextFaces::productFamily).size(), 2);
        QFont full(TextFaces::platformFamily());
        full.setWeight(weight);
        const QList<quint32> fromFull = glyphsByFace(full, QStringLiteral("龘骨")).value(TextFaces::platformFamily());
        EXPECT_EQ(laidOut.value(TextFaces::platformFamily()), fromFull);
        EXPECT_FALSE(fromFull.contains(0u));
    }
}

} // namespace
} // namespace ravo

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
