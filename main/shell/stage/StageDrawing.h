#pragma once

#include <QPainter>
#include <optional>

#include "main/shell/stage/Reveal.h"
#include "main/shell/stage/Shelf.h"

// The 2D layers of the stage beside the album card (`AlbumCard::draw`): pure functions of the
// layers' fields, in design points (y down). Shadows are in screen points, whatever the
// painter's scale.
namespace qv {

// The shelf: board, contact shadows, gift badges and controls.
void drawShelf(QPainter& painter, const Shelf& shelf);

// The photo side of a lift: a drop's print, the dotted trail and the cut-out piece that fades
// out as the figure fades in. Nothing without a lift.
void drawPhotoLift(QPainter& painter, const std::optional<Lift>& lift);

}  // namespace qv
