#include <cstdio>
#include <string>

#include "tools/keepsake/Keepsake.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// `snapshot keepsake PHOTO OUT.png`: the model the analysis decides for a photo (automatic
// choice, the real vision models), printing what it is made from ("cutout FORM", "charm THEME" or
// "fitted FAMILY"); a photo that stays framed fails with the reason.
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
        const Sculpture& made = *decision->result;
        if (const auto* cut = made.origin.get<Sculpture::Origin::Cutout>())
            std::printf("cutout %s\n", cut->pixels.form
                                            ? std::string(SubjectPixels::rawValue(*cut->pixels.form)).c_str()
                                            : "relief");
        else if (const auto* charm = made.origin.get<SceneCharm>())
            std::printf("charm %s\n", std::string(SceneCharm::rawValue(charm->kind)).c_str());
        else if (const auto* object = made.origin.get<MeasuredObject>())
            std::printf("fitted %s\n", std::string(object->caseName()).c_str());
        return made.model;
    },
}};

}  // namespace
}  // namespace qv::snapshot
