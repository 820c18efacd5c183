#include "main/fits/garden/MementoFit.h"

namespace qv {

// Not built yet: every record gives an empty, unnamed node.
std::shared_ptr<scene::Node> MementoFit::model() const {
    return scene::Node::make();
}

}  // namespace qv
