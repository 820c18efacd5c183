#include <array>
#include <string>
#include <string_view>

#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "main/keepsakes/dioramas/garden/GardenPalette.h"

namespace qv {
namespace {

// The root's name by case, at the positions of the case names: the names stored scenes have
// always had, which are not all titles.
constexpr std::array<std::string_view, 5> rootNames{"porcelain", "market", "spire", "Blossom tower",
                                                    "Blossom canal"};

}  // namespace

std::shared_ptr<scene::Node> GardenFit::model() const {
    Model model = gardenModel();
    if (!valid()) return model.node();
    if (const auto* p = as<Porcelain>()) {
        arrange(model, *p, bounds());
    } else if (const auto* m = as<Market>()) {
        market(model, double(m->eave) / 96, double(m->opening) / 96, m->drop);
    } else if (const auto* s = as<Spire>()) {
        spire(model, double(s->length) / 32, s->taper);
    } else if (const auto* t = as<TowerBlossoms>()) {
        blossomTower(model, t->column, t->foot - t->top);
    } else if (const auto* c = as<Canal>()) {
        canalModel(model, c->width);
    }
    model.node()->setName(std::string(rootNames[layout_.index()]));
    return model.node();
}

}  // namespace qv
