// The shape routing of a cut-out: the screening against people, hands and animals, the grid, and
// the builders tried in their fixed order.
#include <algorithm>
#include <array>
#include <string_view>

#include "main/analysis/Sculptor.h"
#include "main/analysis/SculptorDetail.h"
#include "main/core/Labels.h"
#include "main/keepsakes/objects/Dispatch.h"
#include "main/keepsakes/objects/Registry.h"
#include "main/keepsakes/objects/TowerModel.h"

namespace qv {

namespace {

using Form = SubjectPixels::Form;
using Labels = Sculptor::Labels;

constexpr std::array<std::string_view, 4> youngPeople{labels::baby, labels::child, labels::teen,
                                                      labels::crowd};
constexpr std::array<std::string_view, 2> adults{labels::adult, labels::people};
// Plants count as living here too, so a vase whose flowers reach 0.1 is rejected although the vase
// itself is an object label.
constexpr std::array<std::string_view, 13> living{
    labels::animal, labels::bird,       labels::fish,      labels::mammal, labels::reptile,
    labels::insect, labels::arthropods, labels::canine,    labels::feline, labels::plant,
    labels::tree,   labels::flower,     labels::vegetation};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& labels, std::string_view label) {
    return std::ranges::find(labels, label) != labels.end();
}

bool has(const Labels& labels, std::string_view label) {
    return labels.contains(label);
}

// The row or column of a mask of `size` that a photo coordinate (unit) falls in; a coordinate
// that reaches 1 (a cut-out at the photo's edge) reads the last one.
int64_t maskIndex(double unit, int64_t size) {
    // With 192 columns, 0.5 reads column 96, and 1.0 gives 192, which is held at 191. The negated
    // comparison sends NaN to 0 along with negative values, and the limit is applied before the
    // cast so that the conversion can't overflow. `size` must be at least 1; the caller tests that
    // through `hasMask`.
    const double v = unit * double(size);
    if (!(v >= 0)) return 0;
    return std::min(int64_t(std::min(v, double(size - 1))), size - 1);
}

bool anyContains(const std::vector<geo::Rect>& rects, geo::Point p) {
    return std::ranges::any_of(rects, [&](const geo::Rect& r) { return r.contains(p); });
}

// The part of the photo that pixel rectangle `r` of the cut-out image covers.
geo::Rect inPhoto(const SubjectLifter::Cutout& cutout, const geo::Rect& r) {
    const geo::Rect& b = cutout.bounds;
    // Unit lengths per image pixel. For bounds starting at 0.2 and 0.5 wide over an image of 1000
    // pixels, a rectangle from pixel 100 with a width of 400 starts at 0.25 and is 0.2 wide.
    const double sx = b.width() / double(cutout.image.width());
    const double sy = b.height() / double(cutout.image.height());
    return {{b.minX() + r.minX() * sx, b.minY() + r.minY() * sy},
            {r.width() * sx, r.height() * sy}};
}

// The tower facade standing alone in a skyscraper cut-out, cut out and fitted; nothing on any
// failure.
std::optional<Sculpture> towerFacade(const SubjectLifter::Cutout& cutout,
                                     const SubjectPixels& pixels, const geo::Rect& kept) {
    const auto columns = TowerModel::isolatedFacade(pixels);
    if (!columns) return std::nullopt;
    // Image pixels per grid cell; `columns` counts cells, `upper` excluded. With `kept` 600 pixels
    // wide from x = 50 and a grid of 60 columns, s is 10, and columns 20 to 35 become 150 pixels
    // from x = 250. The height stays that of `kept`.
    const double s = kept.width() / double(pixels.width);
    const geo::Rect facade{{kept.minX() + double(columns->lower) * s, kept.minY()},
                           {double(columns->upper - columns->lower) * s, kept.height()}};
    const auto crop = detail::cropOutward(cutout.image, facade);
    if (!crop) return std::nullopt;
    // The facade gets a grid of its own. The caller's `pixels` stay as they were, so after any
    // failure here the remaining builders still see the whole cut-out.
    auto grid = SubjectLifter::grid(crop->image);
    if (!grid) return std::nullopt;
    // The tower's own builder, without the dispatch's carving: a facade that doesn't fit is
    // left to the other builders.
    auto node = builderOf(Form::tower)->make(grid->pixels, crop->image, {});
    if (!node) return std::nullopt;
    grid->pixels.form = Form::tower;
    // The bounds come from `crop->pixels`, the rectangle after rounding and clipping, so that they
    // match the stored image rather than the fractional facade.
    return Sculpture{
        std::move(node),
        Sculpture::Origin(Sculpture::Origin::Cutout{std::move(grid->pixels), crop->image}),
        inPhoto(cutout, crop->pixels)};
}

}  // namespace

namespace detail {

// Stops at the first pixel that rejects the cut-out, so `rgba` may already be partly cleared when
// a reason comes back. A caller may go on with the cut-out only after a value, and must rebuild
// the image when that value is true.
Skippable<bool> clearPeople(SubjectLifter::Cutout& cutout, const Sculptor::Evidence& evidence) {
    const int64_t W = cutout.image.width(), H = cutout.image.height();
    const geo::Rect& b = cutout.bounds;
    const BufferBytes& mask = evidence.mask;
    // A mask whose byte count does not match its size is ignored as a whole; the people rectangles
    // then decide alone.
    const bool hasMask =
        mask.width > 0 && mask.height > 0 && mask.values.size() == size_t(mask.width * mask.height);
    // The loop below indexes `rgba` by the image's width and height, so a buffer of another size
    // would be read and written out of bounds.
    if (cutout.rgba.size() != size_t(4 * W * H)) return SkipReason::unavailable;
    bool changed = false;
    for (int64_t r = 0; r < H; ++r) {
        // Pixels are tested at their centres. With bounds from 0.4, 0.2 high, over 100 rows, row 0
        // lies at 0.401 and row 99 at 0.599.
        const double y = b.minY() + b.height() * (double(r) + 0.5) / double(H);
        const int64_t maskRow = hasMask ? maskIndex(y, mask.height) * mask.width : 0;
        for (int64_t c = 0; c < W; ++c) {
            uint8_t* px = cutout.rgba.data() + 4 * (r * W + c);
            if (px[3] == 0) continue;
            const geo::Point p{b.minX() + b.width() * (double(c) + 0.5) / double(W), y};
            // The mask lookup costs the same for every pixel, so it comes first; the rectangles
            // are searched only where the mask shows no person.
            const bool onPerson =
                (hasMask && mask.values[size_t(maskRow + maskIndex(p.x, mask.width))] >= 128) ||
                anyContains(evidence.people, p);
            if (onPerson) {
                // Alpha 128 already rejects, alpha 127 is only cleared. A cleared pixel still goes
                // on to the pet test, so a fringe over both a person and an animal gives `living`.
                if (px[3] >= 128) return SkipReason::people;
                std::fill_n(px, 4, uint8_t{0});
                changed = true;
            }
            if (anyContains(evidence.pets, p)) return SkipReason::living;
        }
    }
    return changed;
}

}  // namespace detail

const Sculptor::Labels& Sculptor::objectLabels() {
    static constexpr std::array names{labels::appliance,
                                      labels::art,
                                      labels::bag,
                                      labels::ball,
                                      labels::balloon,
                                      labels::basket_container,
                                      labels::bicycle,
                                      labels::blocks,
                                      labels::board_game,
                                      labels::book,
                                      labels::bottle,
                                      labels::bowl,
                                      labels::building,
                                      labels::camera,
                                      labels::car,
                                      labels::clock,
                                      labels::coin,
                                      labels::computer,
                                      labels::consumer_electronics,
                                      labels::container,
                                      labels::conveyance,
                                      labels::cookware,
                                      labels::cup,
                                      labels::currency,
                                      labels::decoration,
                                      labels::document,
                                      labels::doll,
                                      labels::drink,
                                      labels::figurine,
                                      labels::food,
                                      labels::footwear,
                                      labels::furniture,
                                      labels::gamepad,
                                      labels::games,
                                      labels::gift,
                                      labels::jewelry,
                                      labels::lamp,
                                      labels::lantern,
                                      labels::luggage,
                                      labels::machine,
                                      labels::musical_instrument,
                                      labels::phone,
                                      labels::plate,
                                      labels::rocks,
                                      labels::sign,
                                      labels::sports_equipment,
                                      labels::statue,
                                      labels::structure,
                                      labels::tableware,
                                      labels::timepiece,
                                      labels::tool,
                                      labels::toy,
                                      labels::train,
                                      labels::trophy,
                                      labels::utensil,
                                      labels::vase,
                                      labels::vehicle,
                                      labels::videogame,
                                      labels::watch,
                                      labels::watercraft,
                                      labels::can,
                                      labels::mug,
                                      labels::snack,
                                      labels::soda,
                                      labels::tin_can};
    // Built once, on the first call, and shared by every later one; the language makes the
    // initialisation of a local static thread-safe.
    static const Labels objects(names.begin(), names.end());
    return objects;
}

Skippable<Sculptor::Screening> Sculptor::checkObject(SubjectLifter::Cutout& cutout,
                                                     PhotoScan& scan) {
    // The first read may run the whole analysis of the photo. The scan keeps the answer, so
    // further cut-outs of the same photo are screened without asking again.
    const auto& evidence = scan.evidence();
    if (!evidence) return SkipReason::unavailable;

    // Runs before the classification, so a covered cut-out costs no further vision request and the
    // classifier sees the image without the cleared fringe.
    auto changed = detail::clearPeople(cutout, *evidence);
    if (!changed) return changed.reason();
    if (scan.stop().stop_requested()) return SkipReason::unavailable;
    if (*changed) {
        // Clearing changed only `rgba`. The classification, the grid and the texture read `image`,
        // which would still show the fringe.
        auto image = rgbaImage(cutout.rgba, cutout.image.width(), cutout.image.height());
        if (!image) return SkipReason::unavailable;
        cutout.image = std::move(*image);
    }

    vision::Requests requests;
    requests.classification.emplace();
    const auto results = detail::performed(scan.vision(), requests, cutout.image);
    if (!results || !results->classification) return SkipReason::unavailable;
    const auto& observations = *results->classification;
    // An answer without labels is a finding about the cut-out, `unsupported`; a failed call above
    // is `unavailable`.
    if (observations.empty()) return SkipReason::unsupported;
    // This loop looks at all observations before the living labels are tried, so a cut-out with
    // both gets `people` whatever their order.
    for (const auto& o : observations)
        if ((among(youngPeople, o.identifier) && o.confidence >= 0.1f) ||
            (among(adults, o.identifier) && o.confidence >= 0.5f))
            return SkipReason::people;
    // Reads the labels of the whole photo, unlike the tests around it: wildlife beside the cut-out
    // rejects it too.
    if (SubjectLifter::indicatesWildlife(evidence->scores)) return SkipReason::living;
    for (const auto& o : observations)
        if (among(living, o.identifier) && o.confidence >= 0.1f) return SkipReason::living;
    const bool object = std::ranges::any_of(observations, [](const auto& o) {
        return o.confidence >= 0.1f && objectLabels().contains(o.identifier);
    });
    if (!object && !cutout.isFlatGraphic()) return SkipReason::unsupported;

    Screening screening;
    // Stricter than the 0.1 of the object test. A mug at 0.2 passes as an object but is missing
    // from `subject`; its confidence remains readable in `scores`.
    for (const auto& o : observations)
        if (o.confidence >= 0.3f) screening.subject.insert(o.identifier);
    // The photo may lend this label to a cut-out that was not classified so itself. `shape` looks
    // for it in `subject` before it tries the tower facade.
    if (score(evidence->scores, labels::skyscraper) >= 0.3f)
        screening.subject.insert(std::string(labels::skyscraper));
    for (const auto& [label, confidence] : evidence->scores)
        if (confidence >= 0.1f) screening.scene.insert(label);
    screening.scores = detail::labelScores(observations);
    screening.photoScores = evidence->scores;
    return screening;
}

Skippable<Sculpture> Sculptor::shape(SubjectLifter::Cutout cutout, PhotoScan& scan,
                                     const SubjectChoice& choice,
                                     const imageio::ImageSource* source, bool table,
                                     std::optional<bool> soup) {
    // May alter `cutout`, which `shape` takes by value, so the caller's copy keeps its pixels.
    auto screening = checkObject(cutout, scan);
    if (!screening) return screening.reason();
    const Labels& subject = screening->subject;
    const LabelScores& scores = screening->scores;

    auto grid = SubjectLifter::grid(cutout.image);
    if (!grid) return grid.reason();
    if (scan.stop().stop_requested()) return SkipReason::unavailable;
    SubjectPixels& pixels = grid->pixels;
    const geo::Rect kept = grid->box;
    if (!pixels.validShape()) return SkipReason::size;

    // `dish` reads the grid and the cut-out through const references, so a failed attempt leaves
    // both ready for the next builder.
    const auto dishPath = [&](bool onTable, std::optional<bool> deep) {
        return dish(cutout, pixels, kept, choice, source, onTable, deep, scan.stop());
    };

    // A facade that can't be isolated or fitted is no rejection: the cut-out goes on to the steps
    // below, the close-up reading included.
    if (choice.kind() == SubjectChoice::Case::automatic && has(subject, labels::skyscraper))
        if (auto tower = towerFacade(cutout, pixels, kept)) return std::move(*tower);

    if (table) {
        // These are the cut-out's own confidences, not the photo's: a close-up crop from a food
        // photo still has to show food or tableware itself.
        if (score(scores, labels::food) < 0.1f && score(scores, labels::tableware) < 0.1f)
            return SkipReason::unsupported;
        if (auto made = dishPath(true, soup)) return std::move(*made);
        return SkipReason::unsupported;
    }

    // The first builder that takes the cut-out: a dish keepsake made on the way, or the form the
    // model step builds (none: the carved relief, or the turned object of a profile).
    Labels labels = subject;
    // `labels` joins both sets: with a cup at 0.4 on the cut-out and a table at 0.1 in the photo
    // it holds both, while `subject` holds only the cup. The cues carry the two sets separately.
    labels.insert(screening->scene.begin(), screening->scene.end());
    const CutoutCues cues{pixels, subject, labels, scores, screening->photoScores};
    Recognition chosen;
    // The order of `objectBuilders` decides between builders that would both take the cut-out. A
    // dish that can't be made passes the turn on, but any other recognition is final: if its model
    // fails below, the answer is `unavailable` and no later builder is asked.
    for (const ObjectBuilder& builder : objectBuilders()) {
        if (!builder.recognizes) continue;
        auto seen = builder.recognizes(cues);
        if (!seen) continue;
        if (builder.dishPath) {
            if (auto made = dishPath(false, std::nullopt)) return std::move(*made);
            continue;
        }
        chosen = std::move(*seen);
        break;
    }
    const std::optional<Form> form = chosen.form;

    std::optional<gfx::Image> paint;
    // The sharper texture is fetched only for forms painted with the photo. Its region is the
    // grid's box mapped into the photo, not the full bounds of the cut-out.
    if (usesPhotoTexture(form)) {
        const auto crop = cutout.image.cropped(kept);
        paint = SubjectLifter::texture(source, crop ? *crop : cutout.image, inPhoto(cutout, kept),
                                       scan.stop());
    }
    // Must be set before `model`, which gets no form of its own; the origin then stores the grid
    // with the same form.
    pixels.form = form;
    auto node = model(pixels, paint, chosen.fit);
    if (!node) return SkipReason::unavailable;
    return Sculpture{std::move(node),
                     Sculpture::Origin(Sculpture::Origin::Cutout{std::move(pixels), cutout.image}),
                     cutout.bounds};
}

}  // namespace qv
