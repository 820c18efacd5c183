#include "platform/glb/GLBLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files/FileError.h"
#include "platform/glb/GLBContainer.h"
#include "platform/glb/GLBFormat.h"
#include "platform/glb/GLBLoadError.h"
#include "platform/glb/GLBReasons.h"
#include "platform/glb/GLBSceneBuilder.h"

namespace qv {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The whole file, its size tested before anything is read. Only regular files
// are read, so a device or a pipe at the path can neither block nor stream
// without end.
std::vector<std::uint8_t> readGLBFile(const std::filesystem::path& path) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        throw files::FileError(errno == ENOENT || errno == ENOTDIR
                                   ? files::FileError::Code::noSuchFile
                                   : files::FileError::Code::unknown,
                               path);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw files::FileError(files::FileError::Code::unknown, path);
    if (info.st_size > glb::kMaxFileSize) throw GLBLoadError(glb::reason::tooLarge);

    // One byte more than the limit lets a file that grew meanwhile be noticed.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > static_cast<std::size_t>(glb::kMaxFileSize))
                throw GLBLoadError(glb::reason::tooLarge);
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, glb::kMaxFileSize + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw files::FileError(files::FileError::Code::unknown, path);
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::shared_ptr<scene::Node> GLBLoader::vaveduze(const std::filesystem::path& url) {
    GLBContainer container(readGLBFile(url));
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

}  // namespace qv
