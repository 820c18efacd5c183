#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The fonts the application draws its own surfaces with. Sizes are in the painter's logical
// units (points), so a font of size 14 is 14 units tall whatever device it lands on; a
// fractional size assumes 96 dots per inch (draw such text scaled up from a whole size where it
// must be exact).
namespace qv::look {

enum class Face { regular, bold, italic };

// The first of `wanted` that `available` holds; "" when none does.
QString firstFamily(const QStringList& wanted, const QStringList& available);

// The postcards' serif ("Georgia", "Georgia-Bold", "Georgia-Italic"): Georgia when installed,
// else DejaVu Serif, else the platform's serif.
QFont serifFont(double size, Face face = Face::regular);

// The system font (DejaVu Sans, else the platform's general font), its monospaced companion
// (DejaVu Sans Mono, else the platform's fixed font) and a font with the CJK glyphs of the seal
// and the wordmark (else the system font, leaving glyphs to Qt's fallback).
QFont systemFont(double size, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(double size, QFont::Weight weight = QFont::Normal);
QFont cjkFont(double size, QFont::Weight weight = QFont::Normal);

// Letter tracking: `points` added after every character.
QFont tracked(QFont font, double points);

}  // namespace qv::look
