#include <string>

#include "tools/keepsake/Keepsake.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// `snapshot keepsake PHOTO OUT.png`: the model the analysis decides for a photo (automatic
// choice, the real vision models); a photo that stays framed fails with the reason.
const ModelRegistration keepsake{{
    .name = "keepsake",
    .inputs = "PHOTO",
    .inputCount = 1,
    .model = [](const tools::Arguments& a) -> ModelOrError {
        const std::string& path = a.positional[0];
        const auto decision = tools::keepsake::decide(path, SubjectChoice::automatic());
        if (!decision) return path + ": can't be read as a photo";
        if (!decision->result) {
            const SkipReason reason = decision->result.reason();
            return path + ": " + std::string(message(reason)) + " (" + std::string(name(reason)) +
                   ")";
        }
        return decision->result->model;
    },
}};

}  // namespace
}  // namespace qv::snapshot
