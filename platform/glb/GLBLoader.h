#pragma once

#include <filesystem>
#include <memory>

#include "platform/scene/Node.h"

namespace qv {

// Reads one GLB file into a finished node tree.
struct GLBLoader {
    // The root node "glTF root" of the file's default scene, with every material
    // switched to one plain studio look. Throws files::FileError when the file can't be
    // read and GLBLoadError when its content is refused.
    static std::shared_ptr<scene::Node> vaveduze(const std::filesystem::path& url);
};

}  // namespace qv
