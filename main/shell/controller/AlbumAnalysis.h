#pragma once

#include <map>
#include <memory>
#include <stop_token>
#include <vector>

#include "main/analysis/Sculpture.h"
#include "main/core/Skippable.h"
#include "main/cutout/SubjectChoice.h"
#include "platform/files/FileURL.h"
#include "platform/graphics/Image.h"
#include "platform/imageio/ImageSource.h"
#include "platform/scene/Node.h"

namespace qv {

// What an analysis actor runs on its own thread for an album load: the keepsake of each photo,
// then the pairing of the album's keepsakes. Both are synchronous; a stop request seen through
// the token ends a call with what a cancelled call answers (`unavailable`, no pairs).
class AlbumAnalysis {
public:
    using Keepsakes = std::map<files::FileURL, Sculpture>;
    using Matched = std::map<files::FileURL, std::shared_ptr<scene::Node>>;

    // One photo to decide. `url` only names the photo (the decision reads the bitmap, the choice
    // and the source).
    struct Request {
        files::FileURL url;
        gfx::Image bitmap;
        SubjectChoice choice;
        imageio::ImageSource source;
    };

    virtual ~AlbumAnalysis() = default;

    // The keepsake of a photo, or why it stays a photo.
    virtual Skippable<Sculpture> collectible(const Request& request, std::stop_token stop) = 0;
    // Refreshes the views of the album (`album`: its eligible photos; `visited`: those looked
    // at) and joins the keepsakes that show one object from two sides.
    virtual Matched pair(const Keepsakes& keepsakes, const std::vector<files::FileURL>& album,
                         const std::vector<files::FileURL>& visited, std::stop_token stop) = 0;
};

}  // namespace qv
