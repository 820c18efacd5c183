// The forms of the bottle, can, dish and food builders for `snapshot form`.

#include "main/builders/BottleModel.h"
#include "main/builders/CanModel.h"
#include "main/builders/DishModel.h"
#include "main/builders/FoodSculpture.h"
#include "main/cutout/TurnedProfile.h"
#include "tools/snapshot/Forms.h"

namespace qv::snapshot {
namespace {

using Texture = std::optional<gfx::Image>;
using Builder = std::shared_ptr<scene::Node> (*)(const SubjectPixels&, const gfx::Image&);

// The photo's texture, or the grid's own pixels as the dispatch would make them.
FormBuilder withTexture(Builder build) {
    return [build](const SubjectPixels& pixels, const Texture& texture) {
        const auto image = texture ? texture : rgbaImage(pixels.rgba, pixels.width, pixels.height);
        return image ? build(pixels, *image) : nullptr;
    };
}

// A turned profile makes one upright bottle; otherwise the bottles are fitted on their caps.
std::shared_ptr<scene::Node> bottles(const SubjectPixels& pixels, const gfx::Image& texture) {
    if (auto profile = pixels.profile()) return BottleModel::upright(pixels, *profile, texture);
    return BottleModel::make(pixels, texture);
}

const FormRegistration bottleForm{"bottles", withTexture(bottles)};
const FormRegistration canForm{"can", withTexture(CanModel::make)};
const FormRegistration roundDish{"roundDish", withTexture(DishModel::make)};
const FormRegistration rectangularDish{"rectangularDish", withTexture(DishModel::make)};
const FormRegistration nigiri{"nigiri", withTexture(FoodSculpture::make)};
const FormRegistration sweets{"sweets", withTexture(FoodSculpture::make)};
const FormRegistration pastry{"pastry", withTexture(FoodSculpture::make)};

}  // namespace
}  // namespace qv::snapshot
