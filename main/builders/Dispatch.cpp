/*
 * Turns a cut-out subject's pixels into one scene node by trying routes in a fixed order. Invalid
 * pixels end the call at once, a turned profile comes next and wins over the form, and only then
 * does the form pick a builder. Some builders are backed by a carved relief when they yield
 * nothing, while for the others a null result reaches the caller.
 */
#include "main/builders/Dispatch.h"

#include "main/builders/Barge.h"
#include "main/builders/BottleModel.h"
#include "main/builders/CanModel.h"
#include "main/builders/CraftSculpture.h"
#include "main/builders/DishModel.h"
#include "main/builders/EverydayModels.h"
#include "main/builders/FoodSculpture.h"
#include "main/builders/PagodaModel.h"
#include "main/builders/PostcardModel.h"
#include "main/builders/StatueSculpture.h"
#include "main/builders/TowerModel.h"
#include "main/cutout/Carving.h"
#include "main/cutout/TurnedProfile.h"

namespace qv {

std::shared_ptr<scene::Node> model(const SubjectPixels& pixels,
                                   const std::optional<gfx::Image>& texture) {
    using Form = SubjectPixels::Form;
    if (!pixels.validShape()) return nullptr;

    // A profile settles the result whatever the form says: a tower with a profile never reaches
    // the switch below.
    if (const auto profile = pixels.profile()) {
        // The upright bottle needs the caller's own texture; without one, or when it yields null,
        // the profile's plain model is used.
        if (pixels.form == Form::bottles && texture) {
            if (auto bottle = BottleModel::upright(pixels, *profile, *texture)) return bottle;
        }
        return profile->model();
    }

    // Without an image the call ends in null, even for forms such as the statue whose builder
    // takes none.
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
        // Either a failed fit or a null from make() leads to the carving.
        case Form::tower: {
            const auto tower = TowerModel::fit(pixels);
            return orCarving(tower ? tower->make() : nullptr);
        }
        case Form::pagoda: {
            const auto pagoda = PagodaModel::fit(pixels);
            return orCarving(pagoda ? pagoda->make() : nullptr);
        }
        // Unlike the tower and the pagoda, a barge that doesn't fit gives null, with no carving in
        // its place.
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
    // Reached only when the form's value matches no case above.
    return nullptr;
}

}  // namespace qv
