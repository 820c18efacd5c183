// The dish keepsake of a cut-out: its outline found in the grid, the cut-out masked to it, a
// sharp texture of that region, turned upright when the dish was photographed turned.
#include <cmath>
#include <numbers>
#include <vector>

#include "main/analysis/DishFit.h"
#include "main/analysis/Sculptor.h"
#include "main/keepsakes/objects/Dispatch.h"
#include "platform/graphics/BitmapContext.h"

namespace qv {

namespace {

// The dish's outline of full axes w × h about the origin, 120 segments from (w/2, 0).
std::vector<geo::Point> outline(double w, double h, bool rectangular) {
    std::vector<geo::Point> points;
    points.reserve(120);
    for (int k = 0; k < 120; ++k) {
        const double t = k * 2 * std::numbers::pi / 120;
        const double c = std::cos(t), s = std::sin(t);
        // Scales the direction (c, s) out to the curve |x|⁸ + |y|⁸ = 1. At 45° both powers are
        // 0.0625, so e is about 1.297 and the corner point sits at 0.917 of each half axis, where
        // the ellipse has 0.707.
        const double e = rectangular ? std::pow(std::pow(c, 8) + std::pow(s, 8), -1.0 / 8) : 1.0;
        points.push_back({c * e * w / 2, s * e * h / 2});
    }
    return points;
}

// The bounding box of `rect` turned by `angle` about its centre.
geo::Rect turnedBounds(const geo::Rect& rect, double angle) {
    // The transforms apply from the first argument on: centre to the origin, turn, back again. A
    // 100 × 50 rectangle turned by 90° thus keeps its centre and gets a 50 × 100 box.
    const geo::Affine turn =
        geo::concat(geo::concat(geo::Affine::translation(-rect.midX(), -rect.midY()),
                                geo::Affine::rotation(angle)),
                    geo::Affine::translation(rect.midX(), rect.midY()));
    return rect.applying(turn);
}

}  // namespace

// Works through four spaces: the photo's unit square, the cut-out image, its `kept` crop and the
// subject grid laid over that crop. A step that yields nothing ends in nullopt, so the caller gets
// a whole sculpture or none.
std::optional<Sculpture> Sculptor::dish(const SubjectLifter::Cutout& cutout,
                                        const SubjectPixels& pixels, const geo::Rect& kept,
                                        const SubjectChoice& choice,
                                        const imageio::ImageSource* original, bool table,
                                        std::optional<bool> soup, std::stop_token stop) {
    const geo::Rect& b = cutout.bounds;
    const double W = double(cutout.image.width()), H = double(cutout.image.height());
    std::optional<geo::Point> point;
    bool isolated = false;
    if (choice.kind() == SubjectChoice::Case::automatic) {
        isolated = b.minX() > 0 && b.minY() > 0 && b.maxX() < 1 && b.maxY() < 1;
    } else if (const auto p = choice.point()) {
        // `kept` is in cut-out pixels and the chosen point in the photo's unit square, so the crop
        // is first placed in the photo. With b from 0.2 and 0.5 wide, W = 1000 and `kept` from 100
        // and 800 wide, k runs from 0.25 to 0.65; p->x = 0.45 lands in the grid's middle.
        const geo::Rect k{
            {b.minX() + kept.minX() * b.width() / W, b.minY() + kept.minY() * b.height() / H},
            {kept.width() * b.width() / W, kept.height() * b.height() / H}};
        point = geo::Point{double(pixels.width) * (p->x - k.minX()) / k.width(),
                           double(pixels.height) * (p->y - k.minY()) / k.height()};
    }

    auto fit = DishFit::find(pixels, point, isolated);
    if (!fit) return std::nullopt;
    if (table && fit->rectangular) fit = fit->lacquerSides(pixels);

    const auto crop = cutout.image.cropped(kept);
    if (!crop) return std::nullopt;
    const double sx = double(crop->width()) / double(pixels.width);
    const double sy = double(crop->height()) / double(pixels.height);
    // From here on sizes are in crop pixels. The box is brought to whole pixels and clipped to the
    // crop, since the turned outline may reach past it.
    const geo::Rect turned = turnedBounds(fit->rect, fit->angle);
    const geo::Rect box =
        geo::Rect{{turned.minX() * sx, turned.minY() * sy},
                  {turned.width() * sx, turned.height() * sy}}
            .integral()
            .intersection({{0, 0}, {double(crop->width()), double(crop->height())}});
    const auto sub = crop->cropped(box);
    if (box.isNull() || !sub) return std::nullopt;

    // The cut-out inside the outline, which is turned with the dish about its centre.
    auto maskContext = gfx::BitmapContext::create(sub->width(), sub->height());
    if (!maskContext) return std::nullopt;
    // For a turned dish `box` is only the bounding box, so the outline takes its axes from the
    // unturned fit; an upright dish fills the box itself.
    const geo::Rect rr = fit->angle != 0
                             ? geo::Rect{{fit->rect.minX() * sx, fit->rect.minY() * sy},
                                         {fit->rect.width() * sx, fit->rect.height() * sy}}
                             : box;
    // The clip has to be set before the draw it limits. The outline is turned while still about
    // the origin and then moved to the dish's centre, counted from the corner of `box`.
    maskContext->clipToPolygon(
        outline(rr.width(), rr.height(), fit->rectangular),
        geo::concat(geo::Affine::rotation(fit->angle),
                    geo::Affine::translation(rr.midX() - box.minX(), rr.midY() - box.minY())));
    maskContext->draw(*sub, 0, 0, double(sub->width()), double(sub->height()));
    const auto masked = maskContext->makeImage();
    if (!masked) return std::nullopt;

    // The box's offset adds to that of `kept` to give cut-out pixels, which b.width() / W and
    // b.height() / H turn into photo units.
    const geo::Rect bounds{{b.minX() + (kept.minX() + box.minX()) * b.width() / W,
                            b.minY() + (kept.minY() + box.minY()) * b.height() / H},
                           {box.width() * b.width() / W, box.height() * b.height() / H}};
    gfx::Image paint = SubjectLifter::texture(original, *masked, bounds, stop);

    if (fit->angle != 0) {
        // Output pixel p shows the texture at c + R(angle)·(p − the output's centre).
        const double f = double(paint.width()) / double(sub->width());
        auto upright = gfx::BitmapContext::create(int64_t(std::round(rr.width() * f)),
                                                  int64_t(std::round(rr.height() * f)));
        if (!upright) return std::nullopt;
        const geo::Point c{(rr.midX() - box.minX()) * f, (rr.midY() - box.minY()) * f};
        upright->draw(paint, geo::concat(geo::concat(geo::Affine::translation(-c.x, -c.y),
                                                     geo::Affine::rotation(-fit->angle)),
                                         geo::Affine::translation(double(upright->width()) / 2,
                                                                  double(upright->height()) / 2)));
        auto image = upright->makeImage();
        if (!image) return std::nullopt;
        paint = std::move(*image);
    }

    // The grid has to face the same way as the texture given to the model, so a straightened dish
    // is gridded from its straightened texture.
    auto grid = SubjectLifter::grid(fit->angle != 0 ? paint : *masked);
    if (!grid || !grid->pixels.validShape()) return std::nullopt;
    SubjectPixels dishPixels = std::move(grid->pixels);
    dishPixels.form =
        fit->rectangular ? SubjectPixels::Form::rectangularDish : SubjectPixels::Form::roundDish;
    dishPixels.deepBowl = fit->rectangular ? std::nullopt : soup;
    // The model is built before `dishPixels` is moved into the origin. The origin keeps the masked
    // image as photographed, still turned, beside the upright grid.
    auto node = model(dishPixels, paint);
    if (!node) return std::nullopt;
    return Sculpture{std::move(node),
                     Sculpture::Origin(Sculpture::Origin::Cutout{std::move(dishPixels), *masked}),
                     bounds};
}

}  // namespace qv
