#pragma once

#include <string>

#include "platform/render/Renderer.h"
#include "tools/demo-photos/Photo.h"

namespace qv::demo {

// How the album card shows a keepsake's photo: the aspect (width over height) of its tile and
// the number of points of the subject's outline.
struct CardCrop {
    double aspect = 1;
    int outlinePoints = 17;
};

// Prints the crop of the photo's 2760-pixel thumbnail that frames the model's silhouette
// ("NAME crop X Y W H") and that silhouette's outline ("NAME outline X,Y X,Y ..."), in units of
// three thumbnail pixels (top left origin, y down): the constants the album card uses. The
// outline starts at its lowest left point and runs up the left side. False, printing why, when
// the model can't be seen.
bool printCrop(const std::string& name, const Setting& setting, const CardCrop& card,
               render::Renderer& renderer, int photoWidth, int photoHeight);

}  // namespace qv::demo
