// `fit-probe gate PHOTO`: looks for a painted torii gate in the upright photo as the gate
// detector does, with nothing avoided, and prints {"gate": record or null}.
//
// The detector itself (the bitmap, the passes and the dark-silhouette search) is not built
// yet; until it is, the probe draws the bitmap and runs the painted passes here, and calls
// GateFit::detect instead once it exists.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "main/fits/garden/GateFit.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/json/Coding.h"
#include "tools/common/Subcommands.h"
#include "tools/fit-probe/Photo.h"

namespace qv::fitprobe {
namespace {

std::optional<GateFit> paintedGate(const gfx::Image& photo) {
    const std::int64_t w0 = photo.width(), h0 = photo.height();
    if (w0 <= 0 || h0 <= 0) return std::nullopt;
    // Long side at most 768, never enlarged, sides truncated; nothing below 80.
    const double scale = std::min(768.0 / double(std::max(w0, h0)), 1.0);
    const auto w = std::int64_t(std::trunc(double(w0) * scale));
    const auto h = std::int64_t(std::trunc(double(h0) * scale));
    if (std::min(w, h) < 80) return std::nullopt;
    auto bitmap = gfx::BitmapContext::create(w, h);
    if (!bitmap) return std::nullopt;
    bitmap->draw(photo, 0, 0, double(w), double(h));

    const GateFit::Bitmap pixels{bitmap->bytes(), w, h};
    for (const bool sunlit : {false, true}) {
        const auto red = GateFit::redPixels(pixels, sunlit);
        const auto n = std::int64_t(red.points.size());
        if (n < std::min(w, h) || n >= w * h / 3) continue;
        for (const bool occluded : {false, true})
            if (auto fit = GateFit::search(pixels, red, sunlit, occluded)) return fit;
    }
    return std::nullopt;
}

int gate(const tools::Arguments& arguments) {
    const auto photo = uprightPhoto(arguments.positional[0]);
    if (!photo) return 1;
    const auto fit = paintedGate(*photo);
    json::OrderedValue out = json::OrderedValue::object();
    out["gate"] = fit ? json::toValue(*fit) : json::OrderedValue(nullptr);
    std::printf("%s\n", json::write(out).c_str());
    return 0;
}

const tools::Registration registration{{
    .name = "gate",
    .usage = "PHOTO",
    .positional = 1,
    .run = gate,
}};

}  // namespace
}  // namespace qv::fitprobe
