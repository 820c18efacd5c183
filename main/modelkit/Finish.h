#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/geometry/Vector.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Material.h"

namespace qv {

// One of the six surface finishes of the keepsakes. A small value type so that callers write
// `Finish::maple` and `finish.apply(material)`.
class Finish {
public:
    enum class Kind : std::uint8_t { glass, glaze, brass, aluminum, enamel, maple };

    static const Finish glass;
    static const Finish glaze;
    static const Finish brass;
    static const Finish aluminum;
    static const Finish enamel;
    static const Finish maple;

    constexpr explicit Finish(Kind kind) : kind_(kind) {}
    constexpr Kind kind() const { return kind_; }

    // Dresses the material in this finish: lighting, specular, shininess and either the studio
    // reflection or the maple grain. Never touches diffuse, emission or double-sidedness.
    void apply(scene::Material& material) const;

    // The shared 128 x 128 grey images, drawn once per process on first use; nothing when an
    // image could not be made.
    static const std::optional<gfx::Image>& studio();
    static const std::optional<gfx::Image>& grain();

    // Pulls a bright, nearly grey colour (glare) part of the way towards its neighbour;
    // coloured or dark colours come back unchanged. Components are R, G, B, A on 0...255.
    static geo::Vec4f soften(const geo::Vec4f& color, const geo::Vec4f& near);

    friend constexpr bool operator==(Finish, Finish) = default;

private:
    Kind kind_;
};

inline constexpr Finish Finish::glass{Finish::Kind::glass};
inline constexpr Finish Finish::glaze{Finish::Kind::glaze};
inline constexpr Finish Finish::brass{Finish::Kind::brass};
inline constexpr Finish Finish::aluminum{Finish::Kind::aluminum};
inline constexpr Finish Finish::enamel{Finish::Kind::enamel};
inline constexpr Finish Finish::maple{Finish::Kind::maple};

}  // namespace qv

template <>
struct std::hash<qv::Finish> {
    std::size_t operator()(qv::Finish f) const noexcept { return std::size_t(f.kind()); }
};
