#pragma once

#include <memory>

#include "platform/scene/Node.h"

namespace qv {

// The two keepsakes built directly in code: a stone garden lantern (about 1.09 high) and a
// three-tiered pagoda (about 1.83 high). They stand in for the demo recipes when those can't be
// built, and the lantern charm places the lantern in its scene. Every call builds a new tree.
class Miniatures {
public:
    static std::shared_ptr<scene::Node> lantern();
    static std::shared_ptr<scene::Node> pagoda();
};

}  // namespace qv
