/*
 * Turns a size and a weight or face into a ready QFont. Each public font function picks a family
 * from its own preference list, sizes it through one shared helper and then sets weight or style.
 * The chosen family name is kept in a function-local static, so the font database is searched on
 * the first call alone.
 */
#include "main/look/Fonts.h"

#include <QFontDatabase>
#include <cmath>

namespace qv::look {

namespace {

QString family(const QStringList& wanted, QFontDatabase::SystemFont fallback) {
    const QString found = firstFamily(wanted, QFontDatabase::families());
    return found.isEmpty() ? QFontDatabase::systemFont(fallback).family() : found;
}

// Pixel sizes are integers in Qt, hence the two routes: 14 becomes 14 pixels, while 13.5 becomes
// 10.125 points.
QFont sized(const QString& name, double size) {
    QFont font(name);
    // Pixel sizes are the same on every device; a fractional size goes through points at the
    // usual 96 dots per inch.
    if (size == std::round(size))
        font.setPixelSize(int(size));
    else
        font.setPointSizeF(size * 72.0 / 96.0);
    // Unhinted outlines measure the same at every scale the surfaces are shown at.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont weighted(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    return font;
}

}  // namespace

// The order of `wanted` decides, not that of `available`. Case is ignored in the match, and the
// name comes back as spelled in `wanted`.
QString firstFamily(const QStringList& wanted, const QStringList& available) {
    for (const QString& name : wanted)
        if (available.contains(name, Qt::CaseInsensitive)) return name;
    return {};
}

QFont serifFont(double size, Face face) {
    // Resolved once for the process, so a font installed later isn't picked up. The application
    // object must exist before the first call, as the font database needs it.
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
    return weighted(sized(name, size), weight);
}

QFont monospacedFont(double size, QFont::Weight weight) {
    static const QString name = family({"DejaVu Sans Mono"}, QFontDatabase::FixedFont);
    return weighted(sized(name, size), weight);
}

QFont cjkFont(double size, QFont::Weight weight) {
    // The last entry has a family without CJK glyphs of its own tried before the platform's
    // general font.
    static const QString name = family({"WenQuanYi Micro Hei", "Noto Sans CJK JP",
                                        "Noto Sans CJK SC", "Droid Sans Fallback", "DejaVu Sans"},
                                       QFontDatabase::GeneralFont);
    return weighted(sized(name, size), weight);
}

QFont tracked(QFont font, double points) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, points);
    return font;
}

}  // namespace qv::look
