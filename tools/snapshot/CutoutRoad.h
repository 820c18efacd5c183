#pragma once

#include <string>
#include <variant>

#include "main/core/SubjectPixels.h"
#include "platform/graphics/Image.h"

namespace qv::snapshot {

// A photo's subject as the analysis takes it: lifted automatically (by the image's own alpha,
// else by the vision models), gridded to a valid shape, then textured from the photo.
struct CutoutSubject {
    SubjectPixels pixels;  // no form yet
    gfx::Image texture;
};

// The subject of the image file at `path`, or why there is none ("PATH: reason (skipReason)").
std::variant<CutoutSubject, std::string> cutOut(const std::string& path);

}  // namespace qv::snapshot
