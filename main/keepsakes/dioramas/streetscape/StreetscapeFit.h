#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/PhotoGeometry.h"
#include "main/survey/SceneSurvey.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

// The fitted record of a townscape photo: which street structure its diorama shows, where in
// the photo it was measured, the measured colour, the roofline and three optional adjustments.
// Stored as keyed JSON in analysis records and in gift files from other people, so decoding
// re-checks valid() and nothing invalid leaves the decoder.
class StreetscapeFit {
public:
    enum class Structure {
        bridge,
        arch,
        terrace,
        crossing,
        telescope,
        veranda,
        lane,
        railSignal,
        river,
        track,
        stairs,
        storefront,
        sunsetSkyline
    };

    // The raw value of each structure, which is also its title and its JSON form.
    static constexpr std::array<json::RawCase<Structure, std::string_view>, 13> structures{{
        {Structure::bridge, "Rail bridge"},
        {Structure::arch, "Shopping street arch"},
        {Structure::terrace, "Observation deck"},
        {Structure::crossing, "Gantry crossing"},
        {Structure::telescope, "Hilltop binoculars"},
        {Structure::veranda, "Hillside veranda"},
        {Structure::lane, "Sunset shops"},
        {Structure::railSignal, "Railway crossing"},
        {Structure::river, "Riverside buildings"},
        {Structure::track, "Mountain railway"},
        {Structure::stairs, "Hillside stairs"},
        {Structure::storefront, "Night storefront"},
        {Structure::sunsetSkyline, "Sunset skyline"},
    }};

    // One sampled colour, red, green and blue.
    using Sample = std::array<int, 3>;

    // skyline: eight band heights from left to right, each the survey row (0...80, from the
    // top) at which the band's buildings begin, so a smaller value is a taller block.
    // hasExhibit only for `crossing`, bend (−1...1) only for `track`; rise scales the main
    // height of most structures, absent meaning the structure's default.
    StreetscapeFit(Structure structure, geo::Rect bounds, std::int64_t paint,
                   std::vector<std::int64_t> skyline, std::optional<bool> hasExhibit = std::nullopt,
                   std::optional<double> rise = std::nullopt,
                   std::optional<double> bend = std::nullopt);

    Structure structure() const { return structure_; }
    geo::Rect bounds() const { return bounds_; }
    std::int64_t paint() const { return paint_; }
    const std::vector<std::int64_t>& skyline() const { return skyline_; }
    std::optional<bool> hasExhibit() const { return hasExhibit_; }
    std::optional<double> rise() const { return rise_; }
    std::optional<double> bend() const { return bend_; }

    // The structure's raw value.
    std::string title() const;
    // Finite bounds at least 0.04 on each side inside the unit square, paint 0...0xFFFFFF,
    // exactly eight skyline values 0...80, hasExhibit only on a crossing, rise 0.04...4, and
    // |bend| ≤ 1 only on a track. NaN fails every range.
    bool valid() const;

    // The diorama, about 1.3 wide, standing on y = 0 with its front towards +z: its root named
    // with the title, or an empty, unnamed node when the record is not valid.
    std::shared_ptr<scene::Node> model() const;

    // {"structure" (the title), "bounds" [[x, y], [w, h]], "paint", "skyline", "hasExhibit",
    // "rise", "bend"}; absent optionals are left out. Decoding throws the data-corrupted error
    // "Invalid streetscape measurements" at "structure" for a record that is not valid.
    void encode(json::ObjectWriter& out) const;
    static StreetscapeFit decode(const json::ObjectReader& in);

    // The detector's mean colour: each channel summed as integers, divided by the count
    // (truncating; an empty list counts as one) and packed as r << 16 | g << 8 | b, unmasked.
    static std::int64_t color(std::span<const Sample> samples);

    // The application's robot model, read from the resource "Vaveduze.glb" once per process on
    // first use (thread-safe) and never changed; null for the rest of the process when it can't
    // be read, without a message. Users place clones.
    static const std::shared_ptr<const scene::Node>& exhibit();
    // Stands a clone of the exhibit under `parent`, if there is one (see placeExhibit).
    static void addExhibit(scene::Node& parent, double height, double width);
    // Adds a clone of `exhibit` named "Vaveduze" as the last child of `parent`, scaled to fit
    // `width` and `height` − 0.025, centred on x = 0 and z = −0.13, its lowest point at
    // y = 0.115. Nothing is added for an exhibit without a finite box of positive width and
    // height, or whose scale would not be finite and positive. `exhibit` itself is untouched.
    static void placeExhibit(const scene::Node& exhibit, scene::Node& parent, double height,
                             double width);

    // --- Reading a survey (pure functions of their arguments) ---

    // A photo with the skyline or sunset theme as a street structure; nothing for any other
    // theme. Every record that comes out is valid.
    static std::optional<StreetscapeFit> detect(const SceneSurvey& survey);
    // A photo without a theme as a railway crossing, riverside buildings, hillside stairs, a
    // mountain railway or a night storefront. `streetStart` (0...98) is the analysis's survey
    // row below which street structures are looked for. The record is not tested: a measured
    // one may fail valid().
    static std::optional<StreetscapeFit> landscape(const SceneSurvey& survey, int streetStart);

    // One candidate line of the hillside search between row j and row j + G: its column on
    // each, and how many of the G + 1 rows from j down have a mark beside it.
    struct Rail {
        int far = 0;
        int near = 0;
        int hits = 0;
    };

    friend bool operator==(const StreetscapeFit&, const StreetscapeFit&) = default;

private:
    // --- Survey readings: StreetDetect.cpp, StreetLandscape.cpp, HillsideSearch.cpp,
    // ShopSearch.cpp ---

    // A city against the sunset over the longest run of clear columns: eight bands, each with
    // its roof row, glowing above it and textured below.
    static std::optional<StreetscapeFit> sunsetCity(const SceneSurvey& survey);
    // Eight bands of 12 columns, each the first row (0...79) with more than 6 non-sky cells,
    // else 80.
    static std::vector<std::int64_t> roofline(const SceneSurvey& survey);
    // Riverside buildings over a widening daylight channel.
    static std::optional<StreetscapeFit> daylight(const SceneSurvey& survey);
    // Two converging lines from row `start` (at most 80) down, confirmed as stairs or rails.
    static std::optional<StreetscapeFit> hillside(const SceneSurvey& survey, bool stairs,
                                                  int start);
    // A lit shop front over a bright level band.
    static std::optional<StreetscapeFit> shop(const SceneSurvey& survey);

    Structure structure_;
    geo::Rect bounds_;
    std::int64_t paint_;
    std::vector<std::int64_t> skyline_;
    std::optional<bool> hasExhibit_;
    std::optional<double> rise_;
    std::optional<double> bend_;

    // Each adds its structure's parts to the diorama's model, on the base plates.
    void buildings(Model& model) const;
    void bridge(Model& model) const;
    void arch(Model& model) const;
    void terrace(Model& model) const;
    void crossing(Model& model) const;
    // The gabled houses of `veranda` (one on a deck) and `lane` (four shops across a lane).
    void houses(Model& model) const;
    void railSignal(Model& model) const;
    void river(Model& model) const;
    void sunsetCity(Model& model) const;
    // Stands on y = 0, without the plates.
    void telescope(Model& model) const;

    // Each builds its whole diorama, its own base included, and returns the model's node.
    std::shared_ptr<scene::Node> railway(Model& model) const;
    std::shared_ptr<scene::Node> staircase(Model& model) const;
    std::shared_ptr<scene::Node> storefront(Model& model) const;
};

static_assert(PhotoGeometry<StreetscapeFit>);

constexpr const auto& jsonRawValues(std::type_identity<StreetscapeFit::Structure>) {
    return StreetscapeFit::structures;
}

}  // namespace qv
