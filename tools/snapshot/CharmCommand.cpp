#include <string>

#include "main/keepsakes/charms/SceneCharm.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// The charm a command line names: "KIND" (no appearance), "KIND/" (a middling appearance
// without detail), "KIND/DETAIL", or a charm's JSON text as gift files hold it.
std::variant<SceneCharm, std::string> charmOf(const std::string& text) {
    if (text.starts_with("{")) {
        try {
            return json::decode<SceneCharm>(text);
        } catch (const json::Error& e) {
            return std::string("not a scene charm: ") + e.what();
        }
    }
    const auto slash = text.find('/');
    const auto kind = SceneCharm::kindFromRawValue(text.substr(0, slash));
    if (!kind) return "unknown scene theme \"" + text.substr(0, slash) + "\"";
    SceneCharm charm{.kind = *kind, .accent = 0xC8553D, .shade = 0x2F4858, .appearance = {}};
    if (slash == std::string::npos) return charm;
    charm.appearance = SceneCharm::Appearance{
        .light = 150, .saturation = 60, .balance = 128, .sky = 80, .detail = std::nullopt};
    const std::string detail = text.substr(slash + 1);
    if (detail.empty()) return charm;
    charm.appearance->detail = SceneCharm::detailFromRawValue(detail);
    if (!charm.appearance->detail) return "unknown charm detail \"" + detail + "\"";
    return charm;
}

// `snapshot charm CHARM OUT.png`: the scene charm's keepsake on its stand.
const ModelRegistration charm{{
    .name = "charm",
    .inputs = "KIND|KIND/|KIND/DETAIL|JSON",
    .inputCount = 1,
    .model = [](const tools::Arguments& a) -> ModelOrError {
        auto charm = charmOf(a.positional[0]);
        if (auto* reason = std::get_if<std::string>(&charm)) return *reason;
        return std::get<SceneCharm>(charm).model();
    },
}};

}  // namespace
}  // namespace qv::snapshot
