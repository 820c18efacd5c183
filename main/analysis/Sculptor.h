#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "main/analysis/AlbumViews.h"
#include "main/analysis/DecisionTrace.h"
#include "main/analysis/Sculpture.h"
#include "main/core/LabelScores.h"
#include "main/core/Skippable.h"
#include "main/core/SubjectPixels.h"
#include "main/cutout/Canvas.h"
#include "main/cutout/SubjectChoice.h"
#include "main/cutout/SubjectLifter.h"
#include "main/survey/SceneSurvey.h"
#include "platform/geometry/Rect.h"
#include "platform/graphics/Image.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/Vision.h"

namespace qv {

namespace detail {
struct Inputs;
struct Step;
}  // namespace detail

// The analysis actor: decides what one photo becomes. It keeps nothing of one photo for the
// next; every analysis carries its photo and the photo's vision evidence in a PhotoScan. It lifts
// subjects with a `SubjectLifter` of the same vision service.
class Sculptor {
public:
    // The vision service answers every request of the analysis; it must outlive the sculptor.
    explicit Sculptor(vision::Service& vision) : vision_(&vision), lifter_(vision) {}

    // Where the people, hands and animals of a whole photo are and what it shows. Rectangles are
    // in the photo's unit square.
    struct Evidence {
        // As the face detector reports them: origin at the bottom left, y up.
        std::vector<geo::Rect> faces;
        // Whole bodies, origin at the top left (as everything below).
        std::vector<geo::Rect> bodies;
        // The faces, then the central half of every body, then one box per hand seen.
        std::vector<geo::Rect> people;
        std::vector<geo::Rect> pets;
        bool hasHands = false;
        // The person segmentation at its own size, one byte a pixel, top row first; 128 or more
        // is a person.
        BufferBytes mask;
        LabelScores scores;

        // What the survey and the gate detector avoid: `people`, then one rectangle a row for
        // every run of person pixels in the mask. A photo of people has thousands.
        std::vector<geo::Rect> exclusions() const;
    };

    // One photo carried through one analysis. Its evidence is asked of the vision service on
    // the first read only, and kept even when it could not be had.
    class PhotoScan {
    public:
        PhotoScan(vision::Service& vision, gfx::Image photo, std::stop_token stop = {})
            : vision_(&vision), photo_(std::move(photo)), stop_(std::move(stop)) {}
        PhotoScan(const PhotoScan&) = delete;
        PhotoScan& operator=(const PhotoScan&) = delete;

        const gfx::Image& photo() const { return photo_; }
        vision::Service& vision() const { return *vision_; }
        const std::stop_token& stop() const { return stop_; }

        // `analyze` of the photo on the first read; absent when it failed or was cancelled.
        const std::optional<Evidence>& evidence();

        // The upright copy of the photo's file at most 2048 pixels on its longer side, read by
        // `read` on the first call only and kept, also when it could not be read: the close-up
        // crops and the postcard come from one decode.
        using UprightReader =
            std::function<std::optional<gfx::Image>(const imageio::ImageSource&, std::int64_t)>;
        const std::optional<gfx::Image>& upright(
            const imageio::ImageSource& source,
            const UprightReader& read = &SubjectLifter::upright);

    private:
        vision::Service* vision_;
        gfx::Image photo_;
        std::stop_token stop_;
        bool analyzed_ = false;
        std::optional<Evidence> evidence_;
        bool uprightRead_ = false;
        std::optional<gfx::Image> upright_;
    };

    // The photo's evidence from one call of six requests (person segmentation, bodies, hands,
    // faces, animals, classification), and for a photo of food or tableware three more hand
    // passes over vertical strips, where hands holding a dish are found that the whole photo
    // hides. Any failure or a cancellation after the first call or before a strip gives
    // `unavailable` and nothing of what was found.
    static Skippable<Evidence> analyze(vision::Service& vision, const gfx::Image& photo,
                                       std::stop_token stop = {});

    // The survey row where the street detector starts for an outdoor stairs, railway or
    // storefront photo without a theme: just below the lowest person, hand or animal (3 to 98),
    // 0 when there is none; 96 for every other photo, without evidence, or when the second
    // look for people on stairs fails.
    static int streetStart(PhotoScan& scan, const SceneSurvey& survey);

    // Whether a photo no fit family claimed may become a picture postcard: after a first reason
    // other than `unavailable`, `people` or `living`, the evidence shows nobody, no hand, no
    // animal and no person pixel, its labels are clear of people and animals, and a second look
    // at the upright photo from `source` (1536 pixels) finds no body, face or hand and an
    // exterior view. Every failure answers false.
    bool allowsGeneralScene(const std::optional<Evidence>& evidence, SkipReason first,
                            const imageio::ImageSource* source, std::stop_token stop = {}) const;

    // The picture postcard of a photo (its upright copy, at most 2048 pixels): the photo cropped
    // to a card between 0.62 and 2.2 times as wide as high, its horizon `horizon` (a fraction of
    // the height from the top) kept between 12 % and 88 % of the card, built as the keepsake of
    // form `postcard`. Nothing when cancelled or when no postcard can be made of the crop.
    static std::optional<Sculpture> postcard(const gfx::Image& image, double horizon,
                                             std::stop_token stop = {});

    // --- The keepsake decision ---

    // What a photo (the caller's bitmap) becomes on the shelf for a subject choice: a cut-out
    // model, a gate or dessert fit, a close-up dish, a measured diorama, a picture postcard or a
    // scene charm, or the reason it stays framed. `source` gives larger and upright copies. One
    // call at a time per sculptor (later callers wait); never throws. A failure while `stop` is
    // set is `unavailable`. `trace`, when given, records every reading in run order.
    Skippable<Sculpture> collectible(const gfx::Image& photo, const SubjectChoice& choice,
                                     const imageio::ImageSource* source, std::stop_token stop = {},
                                     DecisionTrace* trace = nullptr);
    // The same decision through `steps` reading `inputs` (the real ones in `collectible`),
    // without the lock.
    Skippable<Sculpture> decide(const std::vector<detail::Step>& steps,
                                const detail::Inputs& inputs, const gfx::Image& photo,
                                const SubjectChoice& choice, const imageio::ImageSource* source,
                                std::stop_token stop = {}, DecisionTrace* trace = nullptr) const;

    // The close-up reading of a table photo with theme `kind` whose automatic cut-out failed:
    // crops of red patches and fixed bands (tea also food rims inside dishes and the free regions
    // around salient objects) cut out and routed again; the first cut-out keepsake of the kind
    // looked for, or nothing.
    std::optional<Sculpture> closeUp(PhotoScan& scan, const imageio::ImageSource* source,
                                     charm::Kind kind) const;
    // The theme's full-width search bands that meet none of the faces (bottom-left origin).
    static std::vector<geo::Rect> searchRegions(charm::Kind kind,
                                                std::span<const geo::Rect> faces);
    // The food inside `rim` (unit square of `photo`) as a new cut-out cleared outside its
    // inscribed ellipse, when `cut` covers more than 80 % of the rim's middle fifth.
    static std::optional<SubjectLifter::Cutout> insideRim(const geo::Rect& rim,
                                                          const SubjectLifter::Cutout& cut,
                                                          const gfx::Image& photo);
    // Crops of a photo of `aspect` (width / height) in the largest free parts of a 48 × 48 grid
    // clear of `avoiding`, centred on each pick and on each `focus` rectangle, in trial order.
    static std::vector<geo::Rect> dishRegions(double aspect, std::span<const geo::Rect> focus,
                                              std::span<const geo::Rect> avoiding);

    // --- Album views and two-sided matching ---

    // The wrap-around views of the album's cans, mugs and bottles, kept across loads.
    AlbumViews albumViews;

    // For every keepsake whose view pairs uniquely and consistently with one other photo's view,
    // a copy of its model whose texture also shows the side the other photo saw. A cancelled
    // match returns what was joined so far.
    static std::map<std::filesystem::path, std::shared_ptr<scene::Node>> matching(
        const std::map<std::filesystem::path, Sculpture>& keepsakes,
        const std::map<std::filesystem::path, RoundView>& views, std::stop_token stop = {});

    // --- Cut-out keepsakes ---

    // Label identifiers, tested by exact membership.
    using Labels = std::set<std::string, std::less<>>;

    // The keepsake of a lifted cut-out (`bounds` in the photo), or why it can't be one. The
    // cut-out is screened first: an opaque pixel on a person, any pixel on an animal, people or
    // living labels of the cut-out (or wildlife in the photo) reject it, a translucent fringe over
    // a person is cleared, and it must show an object (or be a flat graphic). Then it is gridded
    // and routed by its labels and shape tests to the first builder that takes it, in a fixed
    // order: the tower facade (automatic choice only), bottles, the dish of its labels, cans,
    // everyday objects and statues, turned profiles, barges, food, craft pieces, the dish of the
    // evidence, and the carved relief. `table` (the close-up reading) allows only the dish, whose
    // deep-bowl flag is `soup`. The scan's service classifies the cut-out; its stop token is
    // read after the cover test and after the grid.
    static Skippable<Sculpture> shape(SubjectLifter::Cutout cutout, PhotoScan& scan,
                                      const SubjectChoice& choice,
                                      const imageio::ImageSource* source, bool table = false,
                                      std::optional<bool> soup = std::nullopt);

    // The round or rectangular dish keepsake of a cut-out whose grid `pixels` covers `kept` (the
    // cut-out image's pixels): the dish outline found in the grid (containing the clicked point
    // for a `subject` choice), widened to a tray's lacquered walls when `table`, the cut-out
    // masked to it, a sharp texture of that region read from `original`, turned upright when the
    // dish was photographed turned. Nothing whenever a step fails.
    static std::optional<Sculpture> dish(const SubjectLifter::Cutout& cutout,
                                         const SubjectPixels& pixels, const geo::Rect& kept,
                                         const SubjectChoice& choice,
                                         const imageio::ImageSource* original, bool table,
                                         std::optional<bool> soup, std::stop_token stop = {});

    // A second try after the automatic cut-out of the whole photo failed with `reason`: the two
    // largest salient regions of one saliency request (attention for `unsupported`, objectness
    // otherwise; for `cutOff` only on a photo of tableware, and then only dishes are accepted)
    // are cut out again with a margin and routed by `shape`. The first keepsake well inside its
    // region wins; nothing when none is, or when the scan's stop token is set.
    std::optional<Sculpture> recover(PhotoScan& scan, const imageio::ImageSource* source,
                                     SkipReason reason) const;

    // The 65 identifiers of inanimate things: a cut-out with one of them at 0.1 or more shows an
    // object.
    static const Labels& objectLabels();

private:
    // What the screening learns: the cut-out's labels of 0.3 or more (with "skyscraper" when the
    // photo has it at 0.3), the photo's labels of 0.1 or more, and both classifications.
    struct Screening {
        Labels subject;
        Labels scene;
        LabelScores scores;
        LabelScores photoScores;
    };
    // The screening of `shape`; may clear the cut-out's translucent pixels over a person and
    // rebuild its image.
    static Skippable<Screening> checkObject(SubjectLifter::Cutout& cutout, PhotoScan& scan);

    vision::Service* vision_;
    SubjectLifter lifter_;
    // Makes the sculptor's calls run one at a time.
    std::mutex executor_;
};

}  // namespace qv
