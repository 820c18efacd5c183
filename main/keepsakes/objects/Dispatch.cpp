/*
 * Chooses how a cut-out becomes a model. A turned profile takes precedence over the registered
 * builders; other forms go to their builder, and cut-outs without a form become a relief carving.
 * The first step that yields a node ends the search.
 */
#include "main/keepsakes/objects/Dispatch.h"

#include "main/keepsakes/objects/BottleModel.h"
#include "main/keepsakes/objects/Carving.h"
#include "main/keepsakes/objects/Registry.h"
#include "main/keepsakes/objects/TurnedObject.h"

namespace qv {

std::shared_ptr<scene::Node> model(const SubjectPixels& pixels,
                                   const std::optional<gfx::Image>& texture, const std::any& fit) {
    using Form = SubjectPixels::Form;
    if (!pixels.validShape()) return nullptr;

    if (const auto profile = turnedProfile(pixels)) {
        if (pixels.form == Form::bottles && texture) {
            if (auto bottle = BottleModel::upright(pixels, *profile, *texture)) return bottle;
        }
        // Also reached by bottles that have no texture or whose upright model fails.
        return turnedModel(*profile);
    }

    const auto own = texture ? texture : rgbaImage(pixels.rgba, pixels.width, pixels.height);
    if (!own) return nullptr;
    const gfx::Image& image = *own;
    // The fallback relief is carved without a form, so it is always the plain "carving".
    const auto carving = [&] {
        return Carving::make(int(pixels.width), int(pixels.height), pixels.rgba, image,
                             std::nullopt);
    };
    if (!pixels.form) return carving();
    const ObjectBuilder* builder = builderOf(*pixels.form);
    // A form without a usable builder gives nothing, not even a carving; that fallback needs the
    // builder's `orCarving`.
    if (!builder || !builder->make) return nullptr;
    if (auto built = builder->make(pixels, image, fit)) return built;
    return builder->orCarving ? carving() : nullptr;
}

}  // namespace qv
