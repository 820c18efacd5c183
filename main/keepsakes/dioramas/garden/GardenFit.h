#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "main/keepsakes/dioramas/PhotoGeometry.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

class Model;
struct SceneSurvey;

// The fitted record of a blossom-garden photo: one of five layouts, each with the few numbers
// measured for it on the 96 x 96 survey (integers are cells or counts of cells, the optional
// doubles plain ratios). Stored as keyed JSON in analysis records and in other people's gift
// files, so a decoded record is untrusted until valid() passes.
class GardenFit {
public:
    // One blossom cluster of a porcelain arrangement.
    struct Cluster {
        // A named blossom colour; the raw value is the colour 0xRRGGBB.
        enum class Tint : std::int64_t {
            ivory = 0xFFF3DE,
            violet = 0xB0409A,
            crimson = 0xE43146,
            gold = 0xFFC633,
            rose = 0xFE7392
        };
        static constexpr std::array<json::RawCase<Tint, std::int64_t>, 5> tints{{
            {Tint::ivory, 0xFFF3DE},
            {Tint::violet, 0xB0409A},
            {Tint::crimson, 0xE43146},
            {Tint::gold, 0xFFC633},
            {Tint::rose, 0xFE7392},
        }};

        std::int64_t x = 0, y = 0;  // the centre cell
        std::int64_t density = 0;   // 1...64: the blossom's scale
        std::int64_t pink = 0;      // 0...60: the pink shade when there is no tint
        std::optional<Tint> tint = std::nullopt;

        // {"x", "y", "density", "pink", "tint" (the raw value, left out when absent)}.
        void encode(json::ObjectWriter& out) const;
        static Cluster decode(const json::ObjectReader& in);

        friend bool operator==(const Cluster&, const Cluster&) = default;
    };

    // Blossom clusters in a porcelain vase; spread (0.5...2.5) shapes the arrangement. The
    // clusters' order numbers the blossoms of the model.
    struct Porcelain {
        std::vector<Cluster> clusters = {};
        std::optional<double> spread = std::nullopt;
        friend bool operator==(const Porcelain&, const Porcelain&) = default;
    };
    // A market lane: the eave row (the bounds' top), the opening (12...70) and a drop ratio.
    struct Market {
        std::int64_t eave = 0, opening = 0;
        std::optional<double> drop = std::nullopt;
        friend bool operator==(const Market&, const Market&) = default;
    };
    // A garden spire: its centre column, top row, length in rows and a taper ratio.
    struct Spire {
        std::int64_t column = 0, top = 0, length = 0;
        std::optional<double> taper = std::nullopt;
        friend bool operator==(const Spire&, const Spire&) = default;
    };
    // A tower framed by blossoms: its centre column, top row and foot row.
    struct TowerBlossoms {
        std::int64_t column = 0, top = 0, foot = 0;
        friend bool operator==(const TowerBlossoms&, const TowerBlossoms&) = default;
    };
    // A blossom canal: the rows of its far and near ends and its width in cells.
    struct Canal {
        std::int64_t far = 0, near = 0, width = 0;
        friend bool operator==(const Canal&, const Canal&) = default;
    };

    // The cases in their order, with their JSON names and titles at the same positions.
    using Layout = std::variant<Porcelain, Market, Spire, TowerBlossoms, Canal>;
    static constexpr std::array<std::string_view, 5> caseNames{"porcelain", "market", "spire",
                                                               "towerBlossoms", "canal"};
    static constexpr std::array<std::string_view, 5> titles{
        "Porcelain blossoms", "Market lane", "Garden spire", "Blossom tower", "Blossom canal"};

    // From any case or a layout: GardenFit fit = GardenFit::Canal{.far = 60, .near = 68, .width =
    // 24};
    template <class Case>
    requires std::is_constructible_v<Layout, Case> GardenFit(Case layout)
        : layout_(std::move(layout)) {}

    const Layout& layout() const { return layout_; }
    // The case's payload, or null for another case.
    template <class Case>
    const Case* as() const {
        return std::get_if<Case>(&layout_);
    }

    // The case's title.
    std::string title() const;
    // Computed from the case, never stored: for porcelain the union of the 8 x 8 cells around
    // each cluster (null for no clusters), which passes the unit square for a cluster within 4
    // cells of an edge; for the others a box inside it when the record is valid.
    geo::Rect bounds() const;
    // Every number of the case in its range (absent optionals pass; NaN fails).
    bool valid() const;
    // The garden's model; an empty, unnamed node for a record that is not valid.
    std::shared_ptr<scene::Node> model() const;

    // {"<case>": {payload}}, the porcelain clusters under "_0" beside "spread". Decoding needs
    // exactly one case member (the one-key type mismatch otherwise) and tests no validity.
    void encode(json::Writer& out) const;
    static GardenFit decode(const json::Reader& in);

    // --- Reading a blossom photo's survey ---

    // The garden the survey's labels and cells show: a spire or an arrangement of tulips, an
    // arrangement of a bouquet, and for a blossom photo a market lane ("crowd"), a tower or a
    // canal framed by blossom, or an arrangement of the blossom. Only a spire is tested for
    // validity; the other layouts come as measured. Nothing for a survey without scores.
    static std::optional<GardenFit> detect(const SceneSurvey& survey);

    // The cluster order, a strict weak order for a stable sort: tinted clusters first, then the
    // denser one.
    static bool precedes(const Cluster& a, const Cluster& b);
    // Sorts into the cluster order; clusters alike in both keep their order.
    static void sortClusters(std::vector<Cluster>& clusters);

    friend bool operator==(const GardenFit&, const GardenFit&) = default;

private:
    Layout layout_;

    // --- The scenery builders of the garden models, one file each (GardenMarket.cpp,
    // GardenSpire.cpp, GardenPetals.cpp, GardenSakura.cpp, GardenCanal.cpp) ---
    // Each adds painted parts to `model`, whose paint hook gives every finish, names no node and
    // builds in a fixed order that the tests index. GardenScenery.h opens them to the tests and
    // the snapshot tool, which show them on their own.
    friend struct GardenScenery;

    // Two rows of four stalls facing each other across a paved lane under blossom sprays: the
    // eave and the opening as fractions of the photo (cells / 96), the optional drop a ratio.
    static void market(Model& model, double eaveRatio, double openingRatio,
                       std::optional<double> drop);
    // A round lawn with a slate pavilion under a brass spire `height` tall, slimmer for a smaller
    // taper, inside a fence with 48 flowers.
    static void spire(Model& model, double height, std::optional<double> taper);
    // One five-petal blossom of `color` (0xRRGGBB) with a deep pink centre, as triangles; then
    // flushes everything the model has gathered, not only these.
    static void petals(Model& model, std::int64_t color);
    // A cherry tree with its foot at (x, y, z), leaning towards x = 0, its height scaled by
    // `height`: trunk, branches and twigs as beams, and 45 blossoms cloned from three of its own
    // prototypes, which share their geometry and materials.
    static void sakura(Model& model, double x, double y, double z, double height);
    // A stone-lined canal with translucent water, paths, railings, floating petals and four
    // trees; `width` is the record's width in cells.
    static void canalModel(Model& model, std::int64_t width);

    // --- The layouts model() builds itself (GardenTower.cpp, GardenPorcelain.cpp) ---

    // A white lattice tower with two observation decks on a round plinth between two cherry
    // trees; only its height follows the measured `span` (foot - top) and its place the column.
    static void blossomTower(Model& model, std::int64_t column, std::int64_t span);
    // A glazed vase with gold bands and painted motifs, and a branch from its mouth to a blossom
    // for every cluster, laid out around the vase by the cluster's place in `bounds` (the
    // record's).
    static void arrange(Model& model, const Porcelain& porcelain, const geo::Rect& bounds);
};

static_assert(PhotoGeometry<GardenFit>);

constexpr const auto& jsonRawValues(std::type_identity<GardenFit::Cluster::Tint>) {
    return GardenFit::Cluster::tints;
}

}  // namespace qv
