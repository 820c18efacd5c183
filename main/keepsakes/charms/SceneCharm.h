#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>

#include "main/core/CharmValues.h"
#include "main/core/LabelScores.h"
#include "platform/json/Coding.h"

namespace qv::gfx {
class Image;
}
namespace qv::scene {
class Node;
}
namespace qv::vision {
class Service;
}

namespace qv {

class Model;

// The stock keepsake of a photo that yields no modelled object and no measured fit: a themed
// miniature on a wooden stand. The record is all that is stored of it (gift files, collection
// records). Its themes and appearance are core values, since the cut-out's colour sample fills in
// an appearance.
struct SceneCharm {
    using Kind = charm::Kind;
    static constexpr const auto& kinds = charm::kinds;
    using Appearance = charm::Appearance;
    using Detail = charm::Detail;

    struct Recognition;

    Kind kind = Kind::gate;
    uint32_t accent = 0;  // 0xRRGGBB; builders use the low 24 bits
    uint32_t shade = 0;
    std::optional<Appearance> appearance;

    // --- Names ---
    static std::string_view rawValue(Kind kind);
    static std::string_view rawValue(Detail detail);
    // Exact match of a raw value; nothing for any other text ("cablecar" included).
    static std::optional<Kind> kindFromRawValue(std::string_view raw);
    static std::optional<Detail> detailFromRawValue(std::string_view raw);
    // "City lights", "Cable car", …
    static std::string_view baseTitle(Kind kind);
    // The variant's name, or the base title, followed by " charm".
    std::string title() const;

    // --- Coding --- {"kind", "accent", "shade", "appearance"}; "appearance" left out when absent.
    void encode(json::ObjectWriter& out) const;
    static SceneCharm decode(const json::ObjectReader& in);

    // --- Recognition ---
    // Classifies the whole photo once and names its theme. Nothing when the photo's shorter side
    // is under 96 pixels, the classification fails, is cancelled or gives no result list, or the
    // photo can't be sampled. Never throws.
    static std::optional<Recognition> recognize(vision::Service& vision, const gfx::Image& photo,
                                                std::stop_token stop = {});
    // The first theme whose label test holds; nothing for wildlife and for unknown scenes.
    static std::optional<Kind> theme(const LabelScores& scores, bool gate);
    // The theme's variant the scores show, if any.
    static std::optional<Detail> detail(Kind kind, const LabelScores& scores);

    // --- Model ---
    // The keepsake: the stand and the theme's miniature under one root named by the raw value.
    // A new tree on every call; never fails, whatever the record holds.
    std::shared_ptr<scene::Node> model() const;
    // A fresh model without paint hook holding the stand, then `builder` run on it; its node.
    std::shared_ptr<scene::Node> mounted(const std::function<void(Model&)>& builder) const;
    // Per channel (a·(100 − p) + b·p) / 100, truncating; p is 0…100.
    static uint32_t mixColor(uint32_t a, uint32_t b, int p);

    bool operator==(const SceneCharm&) const = default;

private:
    // The theme builders; they read this charm's fields (colours already cut to 24 bits).
    void lantern(Model& model) const;
    void sushi(Model& model) const;  // also roe
    void grill(Model& model) const;
    void palette(Model& model) const;
    void parasol(Model& model) const;
    void cone(Model& model) const;
    void tea(Model& model) const;
    void fan(Model& model) const;
    void gate(Model& model) const;
    void landscape(Model& model) const;  // skyline and sunset
    void sailboat(Model& model) const;
    void balloons(Model& model) const;
    void cableCar(Model& model) const;
};

// What recognition makes of a classified photo: the scores, and a charm when a theme fits.
struct SceneCharm::Recognition {
    std::optional<SceneCharm> charm;
    LabelScores scores;
};

}  // namespace qv
