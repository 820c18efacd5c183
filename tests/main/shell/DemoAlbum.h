#pragma once

#include <vector>

#include "main/collection/Photo.h"
#include "main/shell/Stage.h"
#include "platform/files/Resources.h"

namespace qv::test {

// The demo album's three photos (lantern, pagoda, gundam), read once per test program.
inline const std::vector<Photo>& demoPhotos() {
    static const std::vector<Photo> photos = Stage::demoPhotos(files::resourcesDirectory());
    return photos;
}

}  // namespace qv::test
