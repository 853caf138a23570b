#!/usr/bin/python3
"""The product's text face: the installed Noto Sans CJK TC cut down to the characters the
product's own texts use, under a family name of its own so it never stands in for the full face.

    text_face_subset.py characters SOURCES_LIST CHARACTERS_FILE
    text_face_subset.py faces CHARACTERS_FILE OUT_DIR FAMILY REGULAR_TTC BOLD_TTC

The first step gathers the characters of the files SOURCES_LIST names (one a line: screens, C++
sources, bundled texts) and rewrites CHARACTERS_FILE only when they changed, so that an edit that
brings no new character does not cut the faces again. Besides the characters found it holds
Latin-1, general punctuation, CJK punctuation and the full-width forms: service texts use them
often, and each miss would load the full face. The second writes OUT_DIR/<family without
spaces>-Regular.otf and -Bold.otf."""
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

SOURCE_FAMILY = "Noto Sans CJK TC"
ALWAYS = [*range(0x20, 0x7F), *range(0xA0, 0x100), *range(0x2000, 0x2070), *range(0x3000, 0x3040),
          *range(0xFF00, 0xFFF0)]


def gather_characters(list_file, characters_file):
    with open(list_file, encoding="utf-8") as listing:
        paths = [line.strip() for line in listing if line.strip()]
    found = set(chr(c) for c in ALWAYS)
    for path in paths:
        with open(path, encoding="utf-8") as source:
            found.update(c for c in source.read() if c.isprintable())
    text = "".join(sorted(found))
    try:
        with open(characters_file, encoding="utf-8") as old:
            if old.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(characters_file, "w", encoding="utf-8") as out:
        out.write(text)


def traditional_face(collection_path):
    for font in TTCollection(collection_path, lazy=True).fonts:
        if font["name"].getDebugName(1) == SOURCE_FAMILY:
            return font
    sys.exit(f"{collection_path}: no {SOURCE_FAMILY} face")


def rename(font, family, style):
    """Only the names that say which family this is: the style, the version and the licence stay."""
    name = font["name"]
    postscript = f"{family.replace(' ', '')}-{style}"
    for name_id, text in ((1, family), (3, postscript), (4, f"{family} {style}"), (6, postscript), (16, family)):
        name.removeNames(nameID=name_id)
        name.setName(text, name_id, 3, 1, 0x409)
    cff = font["CFF "].cff
    cff.fontNames = [postscript]
    top = cff.topDictIndex[0]
    top.FamilyName, top.FullName = family, f"{family} {style}"


def cut_faces(characters_file, out_dir, family, regular, bold):
    with open(characters_file, encoding="utf-8") as listing:
        characters = {ord(c) for c in listing.read()}
    options = subset.Options()
    # Every layout feature and the hints stay, so what the subset draws is what the full face drew.
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.prune_unicode_ranges = False
    for path, style in ((regular, "Regular"), (bold, "Bold")):
        font = traditional_face(path)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=characters)
        subsetter.subset(font)
        rename(font, family, style)
        font.save(f"{out_dir}/{family.replace(' ', '')}-{style}.otf")


if __name__ == "__main__":
    if sys.argv[1:2] == ["characters"] and len(sys.argv) == 4:
        gather_characters(*sys.argv[2:])
    elif sys.argv[1:2] == ["faces"] and len(sys.argv) == 7:
        cut_faces(*sys.argv[2:])
    else:
        sys.exit(__doc__)
