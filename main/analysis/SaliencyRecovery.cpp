// The second try of an automatic cut-out that found nothing usable: the two largest salient
// regions cut out again and routed like the whole photo.
#include <algorithm>
#include <vector>

#include "main/analysis/Sculptor.h"
#include "main/analysis/SculptorDetail.h"
#include "main/core/Labels.h"

namespace qv {

namespace {

// The whole photo in fractional coordinates.
const geo::Rect unitSquare{{0, 0}, {1, 1}};

double area(const geo::Rect& r) {
    return r.width() * r.height();
}

// Whether the routed keepsake stands well inside its region c of the salient box R.
bool accepted(const Sculpture& s, SkipReason reason, const geo::Rect& c, const geo::Rect& R) {
    const auto* cut = s.origin.get<Sculpture::Origin::Cutout>();
    if (!cut) return false;
    const auto form = cut->pixels.form;
    using Form = SubjectPixels::Form;
    // After a cut-off only dishes are accepted. Otherwise a cut-out without a form may not be
    // larger than the salient box in either direction.
    if (reason == SkipReason::cutOff) {
        if (form != Form::roundDish && form != Form::rectangularDish) return false;
    } else if (!form && (s.bounds.width() > R.width() || s.bounds.height() > R.height())) {
        return false;
    }
    const geo::Rect& b = s.bounds;
    // Strictly inside: a subject touching the region's edge may have been cut by the crop.
    if (!(b.minX() > c.minX() && b.minY() > c.minY() && b.maxX() < c.maxX() && b.maxY() < c.maxY()))
        return false;
    // At least 2.5 % of the photo, for example 0.25 × 0.1.
    if (!(area(b) >= 0.025)) return false;
    if (!R.contains(geo::Point{b.midX(), b.midY()})) return false;
    if ((!form || form == Form::tower || form == Form::pagoda) &&
        SubjectLifter::hasLargeHole(cut->pixels))
        return false;
    return true;
}

}  // namespace

// Asks for salient regions, cuts each out with a wide and then a tight margin, and returns the
// first keepsake that `accepted` passes. `reason` is why the first try failed; it selects the kind
// of saliency and the acceptance rules.
std::optional<Sculpture> Sculptor::recover(PhotoScan& scan, const imageio::ImageSource* source,
                                           SkipReason reason) const {
    const std::stop_token& stop = scan.stop();
    if (stop.stop_requested()) return std::nullopt;
    vision::Requests requests;
    if (reason == SkipReason::cutOff) {
        const auto& evidence = scan.evidence();
        if (!evidence) return std::nullopt;
        // Only dishes can be accepted after a cut-off, so without a tableware score of at least
        // 0.1 the search is spared.
        const auto tableware = evidence->scores.find(labels::tableware);
        if (tableware == evidence->scores.end() || !(tableware->second >= 0.1f))
            return std::nullopt;
        requests.objectnessSaliency.emplace();
    } else if (reason == SkipReason::unsupported) {
        requests.attentionSaliency.emplace();
    } else {
        requests.objectnessSaliency.emplace();
    }
    const gfx::Image& photo = scan.photo();
    const auto results = detail::performed(*vision_, requests, photo);
    if (!results) return std::nullopt;
    const auto& observations =
        requests.attentionSaliency ? results->attentionSaliency : results->objectnessSaliency;
    if (!observations || observations->empty() || !observations->front().salientObjects)
        return std::nullopt;

    std::vector<geo::Rect> boxes;
    for (const vision::SalientObject& o : *observations->front().salientObjects)
        boxes.push_back(o.boundingBox);
    // Largest first, with ties in the order reported, so the cap of two drops the smallest.
    std::ranges::stable_sort(boxes, std::greater{}, area);
    if (boxes.size() > 2) boxes.resize(2);

    const double W = double(photo.width()), H = double(photo.height());
    for (const geo::Rect& box : boxes) {
        if (stop.stop_requested()) return std::nullopt;
        // Vision boxes count y from the bottom, while the crops and bounds below count from the
        // top.
        const geo::Rect R = geo::bottomLeftToTopLeft(box);
        // Twice the box's size, then 1.2 times, both clipped to the photo: a box 0.2 wide gives
        // 0.4 and 0.24. If clipping makes them equal, one is dropped to avoid the same work twice.
        std::vector<geo::Rect> regions{
            R.insetBy(-R.width() / 2, -R.height() / 2).intersection(unitSquare),
            R.insetBy(-R.width() / 10, -R.height() / 10).intersection(unitSquare)};
        if (regions[0] == regions[1]) regions.pop_back();
        for (const geo::Rect& c : regions) {
            if (stop.stop_requested()) return std::nullopt;
            // The whole photo would only repeat the first try, except after a cut-off.
            if (c == unitSquare && reason != SkipReason::cutOff) continue;
            if (!c.isFinite() || c.isNull()) continue;
            const auto crop = detail::cropOutward(
                photo, {{c.minX() * W, c.minY() * H}, {c.width() * W, c.height() * H}});
            if (!crop) continue;
            auto cutout = lifter_.extract(crop->image, std::nullopt, false, stop);
            if (!cutout) continue;
            const geo::Rect& p = crop->pixels;
            const geo::Rect& u = cutout->bounds;
            // The cut-out's bounds are fractions of the crop and must become fractions of the
            // photo before `shape` and `accepted` use them. In a photo 1000 wide, with a crop 400
            // wide starting at 200, a left edge of 0.25 becomes (200 + 100) / 1000 = 0.3.
            cutout->bounds = {
                {(p.minX() + u.minX() * p.width()) / W, (p.minY() + u.minY() * p.height()) / H},
                {u.width() * p.width() / W, u.height() * p.height() / H}};
            auto sculpture = shape(std::move(*cutout), scan, SubjectChoice::automatic(), source);
            if (!sculpture) {
                const SkipReason why = sculpture.reason();
                // These reasons end the work on this box, and the next box gets its turn. After
                // any other reason the tighter region is still tried.
                if (why == SkipReason::unavailable || why == SkipReason::people ||
                    why == SkipReason::living)
                    break;
                continue;
            }
            if (accepted(*sculpture, reason, c, R)) return std::move(*sculpture);
        }
    }
    return std::nullopt;
}

}  // namespace qv
