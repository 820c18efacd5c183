#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <string_view>

namespace qv {

// A pictogram by name, drawn `points` high with the stroke of a font `weight` in `colour`, sharp
// at every device pixel ratio. An unknown name gives an empty icon. So far: "chevron.left",
// "chevron.right", "pin", "pin.fill", "pin.slash", "checkmark", "moon.stars", "trash", "eye",
// "eye.slash", "photo", "photo.stack", "book", "gift", "lock", "exclamationmark.circle",
// "checkmark.seal", "mountain.2", "plus", "arrow.uturn.backward", "arrow.triangle.2.circlepath",
// "square.and.arrow.up", "square.and.arrow.down".
QIcon symbolIcon(std::string_view name, double points, QFont::Weight weight, const QColor& colour);

// Whether a pictogram of that name exists.
bool hasSymbol(std::string_view name);

}  // namespace qv
