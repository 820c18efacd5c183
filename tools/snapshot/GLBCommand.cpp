#include <exception>

#include "platform/glb/GLBLoader.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// `snapshot glb FILE OUT.png`: the node tree the GLB reader makes of the file.
const ModelRegistration glb{{
    .name = "glb",
    .inputs = "FILE",
    .inputCount = 1,
    .model = [](const tools::Arguments& a) -> ModelOrError {
        const std::string& path = a.positional[0];
        try {
            return qv::glb::load(path);
        } catch (const std::exception& e) {
            return path + ": " + e.what();
        }
    },
}};

}  // namespace
}  // namespace qv::snapshot
