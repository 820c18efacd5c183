#include "main/fits/garden/TrailFit.h"

namespace qv {

// Not built yet: every record gives an empty, unnamed node.
std::shared_ptr<scene::Node> TrailFit::model() const {
    return scene::Node::make();
}

}  // namespace qv
