/*
 * Builds the serif and interface fonts for pages, following the same steps as the fonts in
 * qv::look but with its own helpers and its own Face type. A family is chosen on the first call
 * and kept, then each call sizes and styles a new QFont. A change to sizing or fallback has to be
 * made in both places if the two sets are to keep matching.
 */
#include "main/look/PageFonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>

namespace qv::pages {

namespace {

QString family(const QStringList& wanted, QFontDatabase::SystemFont fallback) {
    const QStringList available = QFontDatabase::families();
    // Tried in order of preference, ignoring case; the platform's font is asked for only when none
    // is installed.
    for (const QString& name : wanted)
        if (available.contains(name, Qt::CaseInsensitive)) return name;
    return QFontDatabase::systemFont(fallback).family();
}

QFont sized(const QString& name, double size) {
    QFont font(name);
    // Pixel sizes are the same on every device; a fractional size goes through points at the
    // usual 96 dots per inch.
    if (size == std::round(size))
        font.setPixelSize(int(size));
    else
        font.setPointSizeF(size * 72.0 / 96.0);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace

QFont serifFont(double size, Face face) {
    // Static, so the family list is fetched just once per font function.
    static const QString name =
        family({"Georgia", "DejaVu Serif", "Liberation Serif"}, QFontDatabase::GeneralFont);
    QFont font = sized(name, size);
    font.setStyleHint(QFont::Serif);
    font.setBold(face == Face::bold);
    font.setItalic(face == Face::italic);
    return font;
}

QFont systemFont(double size, QFont::Weight weight) {
    static const QString name = family({"DejaVu Sans"}, QFontDatabase::GeneralFont);
    QFont font = sized(name, size);
    font.setWeight(weight);
    return font;
}

QFont tracked(QFont font, double points) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, points);
    return font;
}

}  // namespace qv::pages
