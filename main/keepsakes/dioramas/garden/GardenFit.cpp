/*
 * Turns the layout held in layout_ into its title, bounds and JSON, and rebuilds a fit from JSON.
 * The variant's index also picks the entry in titles and caseNames and the branch in decode(), so
 * those orders have to agree. decode() takes numbers as they come, and valid() is the separate
 * step that ranges them. model() calls valid() first and builds no scenery when it fails, while
 * title(), bounds() and encode() also run on a record that would fail.
 */
#include "main/keepsakes/dioramas/garden/GardenFit.h"

#include <algorithm>
#include <utility>

#include "main/keepsakes/dioramas/FitRanges.h"

namespace qv {
namespace {

// Merges several lambdas into one visitor by inheriting their call operators. std::visit needs a
// match for every alternative, so a layout added to the variant without its lambda fails to
// compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

constexpr bool between(std::int64_t value, std::int64_t lo, std::int64_t hi) {
    return value >= lo && value <= hi;
}

// Cell measures in the photo's unit square. The integers come from outside too, so the
// arithmetic is in double: no extreme value can overflow.
double cells(std::int64_t value) {
    return double(value) / 96;
}

}  // namespace

// Writes the keys in the order decode() reads them.
void GardenFit::Cluster::encode(json::ObjectWriter& out) const {
    out.field("x", x);
    out.field("y", y);
    out.field("density", density);
    out.field("pink", pink);
    out.optionalField("tint", tint);
}

GardenFit::Cluster GardenFit::Cluster::decode(const json::ObjectReader& in) {
    Cluster c;
    c.x = in.field<std::int64_t>("x");
    c.y = in.field<std::int64_t>("y");
    c.density = in.field<std::int64_t>("density");
    c.pink = in.field<std::int64_t>("pink");
    c.tint = in.optionalField<Tint>("tint");
    return c;
}

std::string GardenFit::title() const {
    return std::string(titles[layout_.index()]);
}

geo::Rect GardenFit::bounds() const {
    // Integers are converted to double before any sum or difference, since bounds() may run on a
    // record that valid() has not passed.
    return std::visit(
        Overloaded{
            [](const Porcelain& p) {
                geo::Rect box = geo::Rect::null();
                // Unites in cells and converts once at the end. A cluster at x = 2 covers cells -2
                // to 6, hence a left edge below zero.
                for (const Cluster& c : p.clusters)
                    box = box.unionWith({{double(c.x) - 4, double(c.y) - 4}, {8, 8}});
                return fits::unitFromCells(box);
            },
            [](const Market& m) {
                return geo::Rect{{0, cells(m.eave)}, {1, 0.25}};
            },
            [](const Spire& s) {
                // The box is 24 cells wide (0.25) around the column: column 12 starts at 0, column
                // 83 ends at 95/96. At most, top 32 and length 48 reach row 32 + 48 + 13 = 93.
                return geo::Rect{{(double(s.column) - 12) / 96, cells(s.top)},
                                 {0.25, (double(s.length) + 13) / 96}};
            },
            [](const TowerBlossoms& t) {
                // The foot row counts as covered, hence the + 1: top 24 and foot 95 make 72 rows,
                // ending exactly at 1.
                return geo::Rect{{(double(t.column) - 12) / 96, cells(t.top)},
                                 {0.25, (double(t.foot) - double(t.top) + 1) / 96}};
            },
            [](const Canal& c) {
                // Spans the full photo width; the canal's measured width plays no part.
                return geo::Rect{{0, cells(c.far)}, {1, (double(c.near) - double(c.far) + 1) / 96}};
            },
        },
        layout_);
}

bool GardenFit::valid() const {
    return std::visit(
        Overloaded{
            [](const Porcelain& p) {
                // The minimum of three clusters also protects arrange(), which divides by their
                // number to get the mean pink and density.
                return fits::absentOrWithin(p.spread, 0.5, 2.5) &&
                       between(std::int64_t(p.clusters.size()), 3, 12) &&
                       std::all_of(p.clusters.begin(), p.clusters.end(), [](const Cluster& c) {
                           return between(c.x, 0, 95) && between(c.y, 0, 95) &&
                                  between(c.density, 1, 64) && between(c.pink, 0, 60);
                       });
            },
            [](const Market& m) {
                // Without a drop, market() makes the rows 0.67 - eave / 96 high. Eave 34 still
                // gives about 0.316, enough for the 0.12 its shopfront subtracts.
                return between(m.eave, 8, 34) && between(m.opening, 12, 70) &&
                       fits::absentOrWithin(m.drop, 0.1, 0.6);
            },
            [](const Spire& s) {
                return between(s.column, 12, 83) && between(s.top, 1, 32) &&
                       between(s.length, 14, 48) && fits::absentOrWithin(s.taper, 0.04, 0.12);
            },
            // The lower bounds of foot and near follow the tests that keep them from overflowing.
            [](const TowerBlossoms& t) {
                // Top 70 leaves 90...95 for the foot. The span model() hands to blossomTower() is
                // thus 20...71.
                return between(t.column, 12, 83) && between(t.top, 24, 70) &&
                       between(t.foot, t.top + 20, 95);
            },
            [](const Canal& c) {
                return between(c.far, 48, 72) && between(c.near, c.far + 8, 95) &&
                       between(c.width, 24, 80);
            },
        },
        layout_);
}

void GardenFit::encode(json::Writer& out) const {
    json::ObjectWriter payload = out.labelledCase(caseNames[layout_.index()]);
    std::visit(Overloaded{
                   [&](const Porcelain& p) {
                       payload.field("_0", p.clusters);
                       payload.optionalField("spread", p.spread);
                   },
                   [&](const Market& m) {
                       payload.field("eave", m.eave);
                       payload.field("opening", m.opening);
                       payload.optionalField("drop", m.drop);
                   },
                   [&](const Spire& s) {
                       payload.field("column", s.column);
                       payload.field("top", s.top);
                       payload.field("length", s.length);
                       payload.optionalField("taper", s.taper);
                   },
                   [&](const TowerBlossoms& t) {
                       payload.field("column", t.column);
                       payload.field("top", t.top);
                       payload.field("foot", t.foot);
                   },
                   [&](const Canal& c) {
                       payload.field("far", c.far);
                       payload.field("near", c.near);
                       payload.field("width", c.width);
                   },
               },
               layout_);
}

GardenFit GardenFit::decode(const json::Reader& in) {
    // found.index is the position in caseNames, which the switch labels below repeat as numbers.
    const json::EnumCase found = in.enumCase(caseNames);
    const json::ObjectReader& p = found.payload;
    auto integer = [&](std::string_view key) { return p.field<std::int64_t>(key); };
    auto ratio = [&](std::string_view key) { return p.optionalField<double>(key); };
    // Members are read in the order they are written; the first failure ends decoding.
    switch (found.index) {
        case 0: {
            auto clusters = p.field<std::vector<Cluster>>("_0");
            return Porcelain{std::move(clusters), ratio("spread")};
        }
        case 1: {
            Market m;
            m.eave = integer("eave");
            m.opening = integer("opening");
            m.drop = ratio("drop");
            // Converts through the implicit template constructor, which stores the matching
            // alternative.
            return m;
        }
        case 2: {
            Spire s;
            s.column = integer("column");
            s.top = integer("top");
            s.length = integer("length");
            s.taper = ratio("taper");
            return s;
        }
        case 3: {
            TowerBlossoms t;
            t.column = integer("column");
            t.top = integer("top");
            t.foot = integer("foot");
            return t;
        }
        // Index 4, the canal. A case added to caseNames needs its own label above, or it would be
        // read as a canal.
        default: {
            Canal c;
            c.far = integer("far");
            c.near = integer("near");
            c.width = integer("width");
            return c;
        }
    }
}

bool GardenFit::precedes(const Cluster& a, const Cluster& b) {
    // Density decides only between two tinted or two untinted clusters: a tinted one of density 5
    // precedes an untinted one of 60.
    if (a.tint.has_value() != b.tint.has_value()) return a.tint.has_value();
    // Has to stay strict: with >=, equal clusters would each precede the other, which
    // std::stable_sort does not allow.
    return a.density > b.density;
}

void GardenFit::sortClusters(std::vector<Cluster>& clusters) {
    // Sorting changes the model too: arrange() takes each blossom's depth and leaf colour from its
    // index.
    std::stable_sort(clusters.begin(), clusters.end(), precedes);
}

}  // namespace qv
