#include "main/keepsakes/objects/Dispatch.h"
#include "main/keepsakes/objects/TurnedObject.h"

#include "main/keepsakes/objects/Barge.h"
#include "main/keepsakes/objects/BottleModel.h"
#include "main/keepsakes/objects/CanModel.h"
#include "main/keepsakes/objects/CraftSculpture.h"
#include "main/keepsakes/objects/DishModel.h"
#include "main/keepsakes/objects/EverydayModels.h"
#include "main/keepsakes/objects/FoodSculpture.h"
#include "main/keepsakes/objects/PagodaModel.h"
#include "main/keepsakes/objects/PostcardModel.h"
#include "main/keepsakes/objects/StatueSculpture.h"
#include "main/keepsakes/objects/TowerModel.h"
#include "main/keepsakes/objects/Carving.h"
#include "main/core/TurnedProfile.h"

namespace qv {

std::shared_ptr<scene::Node> model(const SubjectPixels& pixels,
                                   const std::optional<gfx::Image>& texture) {
    using Form = SubjectPixels::Form;
    if (!pixels.validShape()) return nullptr;

    if (const auto profile = turnedProfile(pixels)) {
        if (pixels.form == Form::bottles && texture) {
            if (auto bottle = BottleModel::upright(pixels, *profile, *texture)) return bottle;
        }
        return turnedModel(*profile);
    }

    const auto own = texture ? texture : rgbaImage(pixels.rgba, pixels.width, pixels.height);
    if (!own) return nullptr;
    const gfx::Image& image = *own;
    // The fallback relief is carved without a form, so it is always the plain "carving".
    auto orCarving = [&](std::shared_ptr<scene::Node> built) {
        if (built) return built;
        return Carving::make(int(pixels.width), int(pixels.height), pixels.rgba, image,
                             std::nullopt);
    };
    if (!pixels.form) return orCarving(nullptr);
    switch (*pixels.form) {
        case Form::bottles:
            return orCarving(BottleModel::make(pixels, image));
        case Form::roundDish:
        case Form::rectangularDish:
            return DishModel::make(pixels, image);
        case Form::can:
            return orCarving(CanModel::make(pixels, image));
        case Form::mug:
        case Form::snack:
        case Form::building:
        case Form::figurine:
        case Form::stemware:
        case Form::platter:
            return orCarving(EverydayModels::make(pixels, image));
        case Form::tower: {
            const auto tower = TowerModel::fit(pixels);
            return orCarving(tower ? tower->make() : nullptr);
        }
        case Form::pagoda: {
            const auto pagoda = PagodaModel::fit(pixels);
            return orCarving(pagoda ? pagoda->make() : nullptr);
        }
        case Form::barge: {
            const auto barge = Barge::fit(pixels);
            return barge ? barge->make() : nullptr;
        }
        case Form::nigiri:
        case Form::sweets:
        case Form::pastry:
            return FoodSculpture::make(pixels, image);
        case Form::statue:
            return StatueSculpture::make(pixels);
        case Form::teacup:
        case Form::signboard:
        case Form::glassPanel:
        case Form::steamer:
        case Form::griddle:
            return CraftSculpture::make(pixels, image);
        case Form::postcard:
            return PostcardModel::make(pixels, image);
    }
    return nullptr;
}

}  // namespace qv
