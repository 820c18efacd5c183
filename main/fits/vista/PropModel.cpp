#include "main/fits/vista/PropFit.h"

namespace qv {

// The six prop dioramas are not built yet: every record gives an empty, unnamed node, as an
// invalid one will.
std::shared_ptr<scene::Node> PropFit::model() const {
    return scene::Node::make();
}

}  // namespace qv
