#pragma once

#include <vector>

#include "main/collection/Photo.h"
#include "main/shell/stage/Stage.h"
#include "platform/files/Resources.h"
#include "platform/scene/Geometry.h"

namespace qv::test {

// The demo album's three photos (lantern, pagoda, gundam), read once per test program.
inline const std::vector<Photo>& demoPhotos() {
    static const std::vector<Photo> photos = Stage::demoPhotos(files::resourcesDirectory());
    return photos;
}

// Installs the demo album on `stage` with plain boxes for templates, without reading the GLB:
// what the stage does with figures doesn't depend on their models.
inline void installDemo(Stage& stage) {
    for (const Keepsake kind : {Keepsake::lantern, Keepsake::pagoda, Keepsake::gundam}) {
        stage.templates[kind] = scene::Node::make(scene::Geometry::box(1, 2, 1));
    }
    stage.install(demoPhotos(), "Japan 2023", true);
}

}  // namespace qv::test
