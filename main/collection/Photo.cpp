/*
 * Turns a photo file into a shelf photo and derives how it stands there. A static read does all
 * that can fail, opening, decoding and cropping, and hands its parts to a private constructor, so
 * a bad file throws before any member is set. The proportions, turn, height and gift are computed
 * on request from the keepsake kind or the current sculpture, and so change once a sculpture is
 * set.
 */
#include "main/collection/Photo.h"
#include "main/keepsakes/objects/TurnedObject.h"
#include "main/keepsakes/charms/SceneCharm.h"

#include <algorithm>
#include <array>

#include "platform/files/FileError.h"

namespace qv {

namespace {

using files::FileError;

[[noreturn]] void corrupt(const files::FileURL& url) {
    throw FileError(FileError::Code::corruptFile, url.filesystemPath());
}

double tileCentre(std::int64_t index, std::int64_t count) {
    // Tiles are 203 apart and centred as a group on 429: three stand at 226, 429 and 632, two at
    // 327.5 and 530.5.
    return (double(count - 1) * -0.5 + double(index)) * 203 + 429;
}

// The card size of a keepsake's print and its top edge.
geo::Rect keepsakeTile(Keepsake kind, double centreX) {
    const bool tall = kind == Keepsake::gundam;
    const double width = tall ? 104 : 152, height = tall ? 177 : 152, y = tall ? 104 : 116;
    return {{centreX - width / 2, y}, {width, height}};
}

// An entry of a table of three by place, or by keepsake; places beyond it take the nearest.
double byPlace(const std::array<double, 3>& values, std::int64_t i) {
    return values[std::size_t(std::clamp<std::int64_t>(i, 0, 2))];
}

}  // namespace

struct Photo::Parts {
    imageio::ImageSource source;
    gfx::Image thumbnail;
    geo::Rect tile;
    QPainterPath cutout;
};

// Measured on the demo photos' models by `demo-photos --crops`.
geo::Rect Photo::crop(Keepsake kind) {
    switch (kind) {
        case Keepsake::lantern:
            return {{214, 97}, {500, 500}};
        case Keepsake::pagoda:
            return {{144, 39}, {603, 603}};
        case Keepsake::gundam:
            return {{311, 86}, {303, 516}};
    }
    // Reached only by a value outside the enum.
    return {};
}

namespace {

// An ordinary photo's tile: as wide as 158 points or as high as 170, centred at y 192.
geo::Rect ordinaryTile(const gfx::Image& thumbnail, double centreX) {
    const double aspect = double(thumbnail.width()) / double(thumbnail.height());
    // A 3:2 landscape becomes 158 wide and about 105 high; a 3:4 portrait would be about 211 high,
    // so it stops at 170 and is 127.5 wide.
    const double height = std::min(158 / aspect, 170.0);
    const double width = aspect * height;
    return {{centreX - width / 2, 192 - height / 2}, {width, height}};
}

// The keepsake's outline from its crop's space onto its tile.
QPainterPath outlineOnTile(Keepsake kind, const geo::Rect& units, const geo::Rect& tile) {
    QPainterPath path;
    for (const geo::Point p : outline(kind)) {
        // For the lantern, x 464 lies 250 of 500 units into the crop, so it lands 76 of 152 points
        // into the tile, its centre.
        const QPointF q((p.x - units.minX()) * tile.width() / units.width() + tile.minX(),
                        (p.y - units.minY()) * tile.height() / units.height() + tile.minY());
        if (path.elementCount() == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    path.closeSubpath();
    return path;
}

}  // namespace

Photo::Parts Photo::read(const files::FileURL& url, std::int64_t index, std::int64_t count,
                         std::optional<Keepsake> kind) {
    auto source = imageio::ImageSource::open(url.path());
    if (!source) corrupt(url);
    // Crops are given in units of three thumbnail pixels, up to 603 units or 1809 pixels wide, so
    // a keepsake needs the larger thumbnail.
    auto thumbnail = source->thumbnail(kind ? 2760 : 768);
    if (!thumbnail) corrupt(url);
    const double centreX = tileCentre(index, count);
    if (!kind) {
        const geo::Rect tile = ordinaryTile(*thumbnail, centreX);
        QPainterPath cutout;
        cutout.addRect(tile.minX(), tile.minY(), tile.width(), tile.height());
        return {std::move(*source), std::move(*thumbnail), tile, std::move(cutout)};
    }

    const geo::Rect tile = keepsakeTile(*kind, centreX);
    const geo::Rect units = crop(*kind);
    const geo::Rect pixels{{units.minX() * 3, units.minY() * 3},
                           {units.width() * 3, units.height() * 3}};
    // Cropping intersects with the image, so a crop reaching outside would give a smaller
    // picture than the outline is mapped for.
    const geo::Rect whole{{0, 0}, {double(thumbnail->width()), double(thumbnail->height())}};
    if (!whole.contains(pixels)) corrupt(url);
    auto picture = thumbnail->cropped(pixels);
    if (!picture) corrupt(url);
    return {std::move(*source), std::move(*picture), tile, outlineOnTile(*kind, units, tile)};
}

Photo::Photo(files::FileURL url, std::int64_t index, std::int64_t count,
             std::optional<Keepsake> kind)
    : Photo(read(url, index, count, kind), url, index, kind) {}

// Members are initialized in the order they are declared, and printEffect uses thumbnail and
// thumbnailSize, so both must be declared before it.
Photo::Photo(Parts parts, files::FileURL url, std::int64_t index, std::optional<Keepsake> kind)
    : kind(kind),
      url(std::move(url)),
      thumbnail(std::move(parts.thumbnail)),
      thumbnailSize(parts.tile.size),
      source(std::move(parts.source)),
      printEffect(thumbnail, thumbnailSize),
      cutout(std::move(parts.cutout)),
      index(index),
      tile(parts.tile) {}

double Photo::modelAspect() const {
    if (!sculpture) return thumbnailSize.width / thumbnailSize.height;
    const auto* cut = sculpture->origin.get<Sculpture::Origin::Cutout>();
    // A cut-out without a form is measured by its outline, not by a model. The 0.001 floor keeps a
    // flat outline from dividing by zero.
    if (cut && !cut->pixels.form) {
        const QRectF bounds = cutout.boundingRect();
        return bounds.width() / std::max(bounds.height(), 0.001);
    }
    if (!sculpture->model) return 0;
    const scene::Bounds box = sculpture->model->boundingBox();
    return (box.max.x - box.min.x) / std::max(box.max.y - box.min.y, 0.001);
}

double Photo::yaw() const {
    // The keepsake's own turn comes first. A plain photo or a postcard turns only slightly, other
    // sculptures more, both by place on the page.
    if (kind) return byPlace({-0.44, -0.16, -0.29}, std::int64_t(*kind));
    const auto* cut = sculpture ? sculpture->origin.get<Sculpture::Origin::Cutout>() : nullptr;
    if (!sculpture || (cut && cut->pixels.form == SubjectPixels::Form::postcard))
        return byPlace({0.06, -0.02, -0.06}, index);
    return byPlace({0.19, -0.08, -0.21}, index);
}

double Photo::height() const {
    if (kind) return byPlace({177, 253, 299}, std::int64_t(*kind));
    // A flat keepsake (aspect 0) or a NaN aspect stands at the cap.
    const double h = 164 / modelAspect();
    // The comparison is false for NaN and so picks 226, where std::min(h, 226.0) would return the
    // NaN. An aspect of 1 gives 164; below about 0.73 the cap applies.
    return h < 226 ? h : 226;
}

std::optional<GiftItem> Photo::giftItem() const {
    if (kind) return GiftItem(*kind);
    if (!sculpture) return std::nullopt;
    struct Items {
        GiftItem operator()(const Sculpture::Origin::Cutout& cut) const {
            // The turned profile is tried first; the pixel grid is the gift only when the cut-out
            // yields none.
            if (auto profile = turnedProfile(cut.pixels)) return GiftItem(std::move(*profile));
            return GiftItem(cut.pixels);
        }
        GiftItem operator()(const SceneCharm& charm) const { return GiftItem(charm); }
        GiftItem operator()(const MeasuredObject& fit) const { return GiftItem(fit); }
    };
    // Items needs an overload for each kind of origin; a new kind without one doesn't compile.
    return std::visit(Items{}, sculpture->origin.value());
}

void Photo::sculpt(PhotoAnalysis& analysis, const SubjectChoice& choice,
                   PhotoAnalysis::Reply reply) const {
    // Nothing is stored in this photo here; the result goes to the reply alone.
    analysis.collectible(thumbnail, choice, source, std::move(reply));
}

}  // namespace qv
