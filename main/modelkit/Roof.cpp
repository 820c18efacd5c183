#include <cmath>

#include "main/modelkit/Model.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

constexpr std::int64_t undersideColor = 0x63281E;
constexpr std::int64_t fasciaColor = 0x182332;
constexpr std::int64_t bandColor = 0xF1BC69;
constexpr std::int64_t ornamentColor = 0x758496;
constexpr std::int64_t tipColor = 0xFFC052;
constexpr std::int64_t rodColor = 0x63412B;
constexpr std::int64_t bellColor = 0xFABD54;

geo::Vec3d lowered(geo::Vec3d p, double by) {
    p.y -= by;
    return p;
}

}  // namespace

void Model::roof(double radius, double rise, double curl, std::int64_t color, int ribs) {
    const double R = radius, H = rise, C = curl;
    // Within a face z runs from the apex to its eave and x along the eave; x ∈ [−1, 1] and
    // Y ∈ [0, 1] from apex to eave. The face narrows to the apex because x is scaled by z.
    auto out = [&](double Y) { return (0.965 * Y + 0.035) * R; };
    auto sag = [&](double Y) { return std::pow(1 - Y, 1.68) * H; };
    auto lift = [&](double x) { return std::pow(std::abs(x), 3) * C; };
    auto surface = [&](double x, double Y) {
        return geo::Vec3d{x * out(Y), lift(x) * Y * Y + sag(Y), out(Y)};
    };
    auto eave = [&](double x) { return surface(x, 1); };

    for (int s = 0; s < 4; ++s) {
        Model face = side(s);
        auto attach = [&](std::shared_ptr<scene::Geometry> geometry, std::int64_t c,
                          const geo::Vec3d& at) {
            geometry->setMaterials({face.material(c)});
            auto part = scene::Node::make(geometry);
            part->setPosition(at);
            face.node()->addChild(part);
        };
        for (int m = 0; m < ribs; ++m) {
            double x0 = 2.0 * m / ribs - 1, x1 = 2.0 * (m + 1) / ribs - 1;
            double xm = (x0 + x1) / 2;
            // Each tile row is a ridge 0.44 high along its middle.
            auto crest = [&](double Y) {
                return geo::Vec3d{xm * out(Y), lift(xm) * Y * Y + sag(Y) + 0.44, out(Y)};
            };
            for (int t = 1; t <= 9; ++t) {
                double y0 = (t - 1) / 9.0, y1 = t / 9.0;
                face.quad(surface(x0, y0), surface(x0, y1), crest(y1), crest(y0), color);
                face.quad(crest(y0), crest(y1), surface(x1, y1), surface(x1, y0), color);
                face.quad(lowered(surface(x0, y0), 2.1), lowered(surface(x1, y0), 2.1),
                          lowered(surface(x1, y1), 2.1), lowered(surface(x0, y1), 2.1),
                          undersideColor);
            }
            face.quad(eave(x0), lowered(eave(x0), 1.62), lowered(eave(x1), 1.62), eave(x1),
                      fasciaColor);
            face.quad(lowered(eave(x0), 1.62), lowered(eave(x0), 2.1), lowered(eave(x1), 2.1),
                      lowered(eave(x1), 1.62), bandColor);
            if (m % 3 == 0) {
                attach(scene::Geometry::sphere(0.55), ornamentColor, lowered(eave(x0), 0.48));
            }
        }
        face.finishMesh();
        // Each face dresses its right-hand corner, so the roof has four tips and four bells.
        attach(scene::Geometry::sphere(1), tipColor, {R, C + 0.48, R});
        attach(scene::Geometry::cylinder(0.17, 3.6), rodColor, {R, C - 3, R});
        attach(scene::Geometry::sphere(0.84), bellColor, {R, C - 4.8, R});
    }
}

}  // namespace qv
