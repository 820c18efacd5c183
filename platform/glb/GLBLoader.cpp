#include "platform/glb/GLBLoader.h"

#include <cstdint>
#include <string>
#include <system_error>

#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/glb/GLBContainer.h"
#include "platform/glb/GLBFormat.h"
#include "platform/glb/GLBLoadError.h"
#include "platform/glb/GLBReasons.h"
#include "platform/glb/GLBSceneBuilder.h"

namespace qv::glb {

namespace {

GLBContainer container(std::span<const std::byte> bytes) {
    return GLBContainer(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::shared_ptr<scene::Node> build(const GLBContainer& container) {
    GLBSceneBuilder builder(container.decodedDocument(), container.binaryChunk());
    std::shared_ptr<scene::Node> root = builder.buildRootNode();

    // One studio look for every material, whatever the file asked for.
    for (const auto& node : root->hierarchy()) {
        if (node == root || !node->geometry()) continue;
        for (const auto& material : node->geometry()->materials()) {
            material->lightingModel = scene::LightingModel::blinn;
            material->specular.set(scene::Color::sRGB(52.0 / 255, 52.0 / 255, 52.0 / 255, 1));
            material->shininess = 0.38;
        }
    }
    return root;
}

// The file's bytes, within the size limit. Links are followed: a resource folder may be made of
// links to the files.
std::string read(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error) {
        const bool missing =
            error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
        throw files::FileError(
            missing ? files::FileError::Code::noSuchFile : files::FileError::Code::unknown, path);
    }
    try {
        return files::readRegularFile(target, static_cast<std::size_t>(kMaxFileSize));
    } catch (const files::FileError& e) {
        // Too large refuses the content, as it does for bytes in memory. A missing file is told
        // apart; any other failure (a folder, no permission) is unknown.
        if (e.code() == files::FileError::Code::tooLarge) throw GLBLoadError(reason::tooLarge);
        throw files::FileError(e.code() == files::FileError::Code::noSuchFile
                                   ? files::FileError::Code::noSuchFile
                                   : files::FileError::Code::unknown,
                               path);
    }
}

}  // namespace

std::shared_ptr<scene::Node> load(std::span<const std::byte> bytes) {
    return build(container(bytes));
}

std::shared_ptr<scene::Node> load(const std::filesystem::path& path) {
    // The bytes read are let go once the container holds its copy, so that a large file is held
    // once while its tree is built.
    const GLBContainer copy = [&] {
        const std::string bytes = read(path);
        return container(std::as_bytes(std::span(bytes)));
    }();
    return build(copy);
}

}  // namespace qv::glb
