#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/scene/Node.h"

namespace qv::glb {

// The root node "glTF root" of the GLB's default scene, with every material switched to one
// plain studio look. Throws GLBLoadError when the content is refused.
std::shared_ptr<scene::Node> load(std::span<const std::byte> bytes);

// The same for a file (links followed), read whole within the reader's size limit. Throws
// files::FileError when the file can't be read (no such file, or unknown for anything else that
// is not a readable regular file) and GLBLoadError when its content is refused, its size
// included.
std::shared_ptr<scene::Node> load(const std::filesystem::path& path);

}  // namespace qv::glb
