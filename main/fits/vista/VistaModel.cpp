#include "main/fits/vista/VistaFit.h"

namespace qv {

// The seven vista dioramas are not built yet: every record gives an empty, unnamed node, as an
// invalid one will.
std::shared_ptr<scene::Node> VistaFit::model() const {
    return scene::Node::make();
}

}  // namespace qv
