#pragma once
// The faces every text is set in. The product's own texts are drawn from a cut of the CJK face
// made at build time (cmake/text_face_subset.py), a fraction of the full face's memory; the
// platform's full face stands behind it, glyph by glyph, for what the service sends.
#include <QString>

namespace ravo {

class TextFaces
{
public:
    // The family of the build's cut, in the app's resources where fontTools and the face were found.
    static inline const QString productFamily = QStringLiteral("Ravo Noto Sans TC");

    // Adds the fonts the screens use (the cut's weights and the icon font) and makes the text
    // family the default of every text.
    static void install();
    // The family the screens name: the cut once installed, else the platform's Traditional
    // Chinese face.
    static QString family();
    // The platform's full Traditional Chinese face.
    static QString platformFamily();
    // Adds a font held in the resources where it lies, without a copy: only the pages of the
    // glyphs drawn become resident. False when there is no such resource or it is no font.
    static bool addResourceFont(const QString &path);
};

} // namespace ravo
