// `fit-probe gate PHOTO [--avoid X,Y,W,H]... [--no-silhouette]`: runs the gate detector on the
// upright photo, clearing each avoided rectangle (unit square, origin top left) as the analysis
// clears people, and prints {"gate": record or null}.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "platform/json/Coding.h"
#include "tools/common/Subcommands.h"
#include "tools/fit-probe/Photo.h"

namespace qv::fitprobe {
namespace {

// "X,Y,W,H" as four finite numbers, or nothing.
std::optional<geo::Rect> parseRect(const std::string& text) {
    double v[4] = {};
    const char* p = text.data();
    const char* last = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (p == last || *p != ',') return std::nullopt;
            ++p;
        }
        const auto [end, error] = std::from_chars(p, last, v[i]);
        if (error != std::errc() || end == p || !std::isfinite(v[i])) return std::nullopt;
        p = end;
    }
    if (p != last) return std::nullopt;
    return geo::Rect{{v[0], v[1]}, {v[2], v[3]}};
}

int gate(const tools::Arguments& arguments) {
    std::vector<geo::Rect> avoiding;
    for (const std::string& text : arguments.values("--avoid")) {
        const auto rect = parseRect(text);
        if (!rect) return tools::fail("--avoid " + text + ": expected X,Y,W,H");
        avoiding.push_back(*rect);
    }
    const auto photo = uprightPhoto(arguments.positional[0]);
    if (!photo) return 1;
    const auto fit = GateFit::detect(*photo, avoiding, !arguments.has("--no-silhouette"));
    json::OrderedValue out = json::OrderedValue::object();
    out["gate"] = fit ? json::toValue(*fit) : json::OrderedValue(nullptr);
    std::printf("%s\n", json::write(out).c_str());
    return 0;
}

const tools::Registration registration{{
    .name = "gate",
    .usage = "PHOTO [--avoid X,Y,W,H]... [--no-silhouette]",
    .positional = 1,
    .options = {{"--avoid", true}, {"--no-silhouette", false}},
    .run = gate,
}};

}  // namespace
}  // namespace qv::fitprobe
