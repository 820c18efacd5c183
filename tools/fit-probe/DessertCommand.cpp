// `fit-probe dessert PHOTO`: runs the dessert detector on the upright photo and prints
// {"dessert": record or null}.
#include <cstdio>

#include "main/keepsakes/dioramas/food/DessertFit.h"
#include "platform/json/Coding.h"
#include "tools/common/Subcommands.h"
#include "tools/fit-probe/Photo.h"

namespace qv::fitprobe {
namespace {

int dessert(const tools::Arguments& arguments) {
    const auto photo = uprightPhoto(arguments.positional[0]);
    if (!photo) return 1;
    const auto fit = DessertFit::detect(*photo);
    json::OrderedValue out = json::OrderedValue::object();
    out["dessert"] = fit ? json::toValue(*fit) : json::OrderedValue(nullptr);
    std::printf("%s\n", json::write(out).c_str());
    return 0;
}

const tools::Registration registration{{
    .name = "dessert",
    .usage = "PHOTO",
    .positional = 1,
    .run = dessert,
}};

}  // namespace
}  // namespace qv::fitprobe
