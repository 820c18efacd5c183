#include "main/fits/garden/GardenFit.h"

namespace qv {

// Not built yet: every record gives an empty, unnamed node.
std::shared_ptr<scene::Node> GardenFit::model() const {
    return scene::Node::make();
}

}  // namespace qv
