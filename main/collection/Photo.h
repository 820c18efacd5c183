#pragma once

#include <QPainterPath>
#include <cstdint>
#include <optional>
#include <string>

#include "main/analysis/PhotoAnalysis.h"
#include "main/analysis/Sculpture.h"
#include "main/collection/GiftItem.h"
#include "main/look/PrintEffect.h"
#include "main/cutout/SubjectChoice.h"
#include "platform/files/FileURL.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/graphics/Image.h"
#include "platform/imageio/ImageSource.h"

namespace qv {

// One photo as the album card and the shelf show it: the file, a thumbnail sized for the card,
// the rectangle it takes on the card (its tile), the outline of what becomes the keepsake and,
// once the analysis has run, the keepsake. Copies share the image, the source and the path.
class Photo {
public:
    // The photo at place `index` of a page of `count` places; a built-in keepsake's photo is
    // cropped to the keepsake. Throws files::FileError corruptFile when the file can't be read
    // as an image, gives no thumbnail, or (for a keepsake) holds no whole crop.
    Photo(files::FileURL url, std::int64_t index, std::int64_t count,
          std::optional<Keepsake> kind = std::nullopt);

    std::optional<Keepsake> kind;
    files::FileURL url;
    // The oriented thumbnail bitmap (768 pixels at most, 2760 for a keepsake's photo, which is
    // then cropped) and its size in points, which is the tile's.
    gfx::Image thumbnail;
    geo::Size thumbnailSize;
    imageio::ImageSource source;
    PrintEffect printEffect;
    // The part of the card the keepsake covers, in card coordinates (y down): the tile, or the
    // subject's outline for a keepsake's photo.
    QPainterPath cutout;
    std::optional<Sculpture> sculpture;
    std::optional<std::string> localTitle;
    std::int64_t index;
    geo::Rect tile;

    // The keepsake's width over its height as the shelf sizes it.
    double modelAspect() const;
    // The keepsake's resting turn about its vertical axis on the shelf, in radians.
    double yaw() const;
    // The keepsake's height on the shelf at rest, in design points.
    double height() const;
    // What the keepsake becomes as a gift or a collection record; nothing without one.
    std::optional<GiftItem> giftItem() const;

    // Runs the analysis of this photo's thumbnail with `choice`; `reply` gets its result. The
    // photo itself is not changed: the caller keeps the keepsake.
    void sculpt(PhotoAnalysis& analysis, const SubjectChoice& choice,
                PhotoAnalysis::Reply reply) const;

    // The part of a built-in keepsake's 2760-pixel thumbnail its card shows, in units of three
    // pixels (top left origin), with the aspect of the keepsake's tile.
    static geo::Rect crop(Keepsake kind);

private:
    // What the constructor reads from the file.
    struct Parts;
    static Parts read(const files::FileURL& url, std::int64_t index, std::int64_t count,
                      std::optional<Keepsake> kind);
    Photo(Parts parts, files::FileURL url, std::int64_t index, std::optional<Keepsake> kind);
};

}  // namespace qv
