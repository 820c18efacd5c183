#include "main/fits/garden/GateFit.h"

namespace qv {

// Not built yet: every record gives an empty, unnamed node.
std::shared_ptr<scene::Node> GateFit::model() const {
    return scene::Node::make();
}

}  // namespace qv
