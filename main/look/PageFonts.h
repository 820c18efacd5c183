#pragma once

#include <QFont>

// The fonts of the pages. Sizes are in the painter's logical units (points); a fractional size
// assumes 96 dots per inch (draw such text scaled up from a whole size where it must be exact).
namespace qv::pages {

enum class Face { regular, bold, italic };

// The postcards' serif ("Georgia", "Georgia-Bold", "Georgia-Italic"): Georgia when installed,
// else DejaVu Serif, else the platform's serif.
QFont serifFont(double size, Face face = Face::regular);

// The system font of the pages (DejaVu Sans, else the platform's general font) at a weight.
QFont systemFont(double size, QFont::Weight weight = QFont::Normal);

// Letter tracking: `points` added after every character.
QFont tracked(QFont font, double points);

}  // namespace qv::pages
