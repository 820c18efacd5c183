#include <exception>

#include "main/cutout/Miniatures.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {

ModelOrError miniatureModel(std::span<const std::string> inputs) {
    const std::string& which = inputs[0];
    if (which == "lantern") return Miniatures::lantern();
    if (which == "pagoda") return Miniatures::pagoda();
    return "unknown miniature \"" + which + "\": expected lantern or pagoda";
}

}  // namespace qv::snapshot
