#pragma once

#include <functional>

#include "main/analysis/Sculpture.h"
#include "main/core/Skippable.h"
#include "main/cutout/SubjectChoice.h"
#include "platform/graphics/Image.h"
#include "platform/imageio/ImageSource.h"

namespace qv {

// The one call of the analysis actor that a photo record makes. The actor implements it on its
// own executor; tests implement it with a fake.
class PhotoAnalysis {
public:
    using Reply = std::function<void(Skippable<Sculpture>)>;

    virtual ~PhotoAnalysis() = default;

    // Decides the keepsake of a photo from its bitmap, the subject choice and its image source,
    // and hands the keepsake or the reason the photo stays framed to `reply` on the caller's
    // thread, exactly once. Never throws; a cancelled call replies `unavailable`.
    virtual void collectible(gfx::Image bitmap, SubjectChoice choice, imageio::ImageSource source,
                             Reply reply) = 0;
};

}  // namespace qv
