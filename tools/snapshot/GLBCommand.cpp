#include <exception>

#include "main/glb/GLBLoader.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {

ModelOrError glbModel(std::span<const std::string> inputs) {
    try {
        return GLBLoader::vaveduze(inputs[0]);
    } catch (const std::exception& e) {
        return inputs[0] + ": " + e.what();
    }
}

}  // namespace qv::snapshot
