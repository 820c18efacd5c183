#include "platform/files/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <mutex>
#include <set>

#include "platform/crypto/Crypto.h"
#include "platform/files/FileError.h"

namespace qv::files {

namespace {

using Access = FileError::Access;

FileStatus statusOf(const struct stat& st) {
    FileStatus s;
    if (S_ISREG(st.st_mode))
        s.type = FileStatus::Type::regular;
    else if (S_ISDIR(st.st_mode))
        s.type = FileStatus::Type::directory;
    else if (S_ISLNK(st.st_mode))
        s.type = FileStatus::Type::symbolicLink;
    s.size = std::int64_t(st.st_size);
    s.modified = {std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec)};
    s.changed = {std::int64_t(st.st_ctim.tv_sec), std::int64_t(st.st_ctim.tv_nsec)};
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
    return s;
}

// A descriptor closed on every path; closing errors are of no interest to readers.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and tells whether the data reached the file.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

int retryingOpen(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads up to `n` bytes; the count read, or -1 with errno set.
ssize_t retryingRead(int fd, char* buffer, std::size_t n) {
    ssize_t got;
    do got = ::read(fd, buffer, n);
    while (got < 0 && errno == EINTR);
    return got;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// A hidden name beside `name` that no listing of kept gifts takes for one (it never ends in the
// gift extension) and that stays within the length a name may have.
std::string temporaryName(const std::string& name) {
    std::array<std::uint8_t, 6> random;
    crypto::randomBytes(random);
    static constexpr char hex[] = "0123456789abcdef";
    std::string suffix;
    for (std::uint8_t b : random) suffix += {hex[b >> 4], hex[b & 0xF]};
    return "." + name.substr(0, 200) + "." + suffix + ".tmp";
}

constexpr std::size_t kSuffixDigits = 12;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folders this process has cleared of stale temporary files; each is cleared before the
// process first writes into it, and once only, so that a folder of many records is not listed
// for every record.
void clearOnce(const std::filesystem::path& folder) {
    if (const auto s = targetStatus(folder); !s || s->type != FileStatus::Type::directory) return;
    static std::mutex mutex;
    static std::set<std::filesystem::path> cleared;
    {
        const std::scoped_lock lock(mutex);
        if (!cleared.insert(folder.lexically_normal()).second) return;
    }
    removeStaleTemporaries(folder);
}

void replaceAtomically(const std::filesystem::path& path, std::string_view bytes,
                       std::optional<mode_t> exactMode) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    clearOnce(folder);
    const std::string name = path.filename().string();
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = folder / temporaryName(name);
        fd = retryingOpen(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          exactMode.value_or(0666));
        if (fd < 0) {
            if (errno != EEXIST || attempt == 8)
                throw FileError::fromErrno(errno, Access::write, path);
            continue;
        }
        // Held until the file is renamed or gone: a lock that can be taken marks the file of a
        // writer that died. A cleaner may have taken the file between the open and the lock;
        // then it is no longer under its name and another is made.
        struct stat opened, named;
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &opened) != 0 ||
            ::lstat(temporary.c_str(), &named) != 0 || !sameFile(opened, named)) {
            ::close(fd);
            fd = -1;
            if (attempt == 8) throw FileError(FileError::Code::writeUnknown, path);
        }
    }
    Descriptor file(fd);
    const auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        return FileError::fromErrno(error, Access::write, path);
    };
    // The open's mode passes through the umask; a private file gets its mode exactly.
    if (exactMode && ::fchmod(file.get(), *exactMode) != 0) throw fail(errno);
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0) throw fail(errno);
    // The lock stays with a second descriptor until the temporary name is gone.
    const Descriptor lock(::dup(file.get()));
    if (!lock.valid() || !file.close()) throw fail(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) throw fail(errno);
    // The rename itself reaches the disk with the folder.
    Descriptor dir(retryingOpen(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

std::optional<FileStatus> linkStatus(const std::filesystem::path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return statusOf(st);
}

std::optional<FileStatus> targetStatus(const std::filesystem::path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return statusOf(st);
}

std::optional<FileRevision> revision(const std::filesystem::path& path) {
    const auto s = linkStatus(path);
    if (!s || s->type != FileStatus::Type::regular || ::access(path.c_str(), R_OK) != 0)
        return std::nullopt;
    return FileRevision{s->size, s->modified, s->changed};
}

std::vector<DirectoryEntry> listDirectory(const FileURL& folder, ListingOptions options) {
    const int fd = retryingOpen(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw FileError::fromErrno(errno, Access::read, folder.path());
    struct CloseDir {
        void operator()(DIR* d) const { closedir(d); }
    };
    std::unique_ptr<DIR, CloseDir> dir(fdopendir(fd));
    if (!dir) {
        const int error = errno;
        ::close(fd);
        throw FileError::fromErrno(error, Access::read, folder.path());
    }
    std::vector<DirectoryEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0) throw FileError::fromErrno(errno, Access::read, folder.path());
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!options.includeHidden && name.front() == '.') continue;
        struct stat st;
        std::optional<FileStatus> facts;
        if (fstatat(dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            facts = statusOf(st);
        entries.push_back({std::string(name), folder.appending(name), facts});
    }
    return entries;
}

bool contentsEqual(const std::filesystem::path& a, const std::filesystem::path& b) {
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    Descriptor fa(retryingOpen(a.c_str(), flags)), fb(retryingOpen(b.c_str(), flags));
    if (!fa.valid() || !fb.valid()) return false;
    struct stat sa, sb;
    if (fstat(fa.get(), &sa) != 0 || fstat(fb.get(), &sb) != 0) return false;
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
    constexpr std::size_t chunk = 64 * 1024;
    std::unique_ptr<char[]> ba(new char[chunk]), bb(new char[chunk]);
    for (;;) {
        const ssize_t na = retryingRead(fa.get(), ba.get(), chunk);
        if (na < 0) return false;
        // Fill the same count from b, which may come in smaller pieces.
        ssize_t nb = 0;
        while (nb < na) {
            const ssize_t n = retryingRead(fb.get(), bb.get() + nb, std::size_t(na - nb));
            if (n <= 0) return false;
            nb += n;
        }
        if (na == 0) {
            char extra;
            return retryingRead(fb.get(), &extra, 1) == 0;
        }
        if (std::char_traits<char>::compare(ba.get(), bb.get(), std::size_t(na)) != 0) return false;
    }
}

void createPrivateFolders(const std::filesystem::path& folder) {
    if (!linkStatus(folder)) {
        std::filesystem::path prefix;
        for (const auto& part : folder) {
            prefix /= part;
            if (part == "/" || part.empty()) continue;
            if (::mkdir(prefix.c_str(), 0700) == 0) {
                // mkdir's mode passes through the umask (0277 would leave 0500); set it exactly.
                if (::chmod(prefix.c_str(), 0700) != 0)
                    throw FileError::fromErrno(errno, Access::write, prefix);
                continue;
            }
            const int error = errno;
            if (error == EEXIST) {
                if (const auto s = targetStatus(prefix);
                    s && s->type == FileStatus::Type::directory)
                    continue;
                throw FileError(FileError::Code::writeFileExists, prefix);
            }
            throw FileError::fromErrno(error, Access::write, prefix);
        }
    }
    // The folder the files go into, tested on the opened folder so that no link or swapped
    // folder slips in: ours, and owner-only.
    Descriptor opened(
        retryingOpen(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.valid()) {
        if (errno != ELOOP && errno != ENOTDIR)
            throw FileError::fromErrno(errno, Access::write, folder);
        const auto s = linkStatus(folder);
        throw FileError(s && s->type == FileStatus::Type::symbolicLink
                            ? FileError::Code::writeNoPermission
                            : FileError::Code::writeFileExists,
                        folder);
    }
    struct stat st;
    if (::fstat(opened.get(), &st) != 0) throw FileError::fromErrno(errno, Access::write, folder);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw FileError(FileError::Code::writeNoPermission, folder);
    if ((st.st_mode & 07777) != 0700 && ::fchmod(opened.get(), 0700) != 0)
        throw FileError::fromErrno(errno, Access::write, folder);
}

void writeAtomically(const std::filesystem::path& path, std::string_view bytes) {
    replaceAtomically(path, bytes, std::nullopt);
}

void writePrivateFile(const std::filesystem::path& path, std::string_view bytes) {
    replaceAtomically(path, bytes, 0600);
}

bool isTemporaryName(std::string_view name) {
    // "." name "." twelve hex digits ".tmp", the name not empty.
    constexpr std::string_view extension = ".tmp";
    if (name.size() < 1 + 1 + 1 + kSuffixDigits + extension.size() || name.front() != '.' ||
        !name.ends_with(extension))
        return false;
    const std::string_view digits =
        name.substr(name.size() - extension.size() - kSuffixDigits, kSuffixDigits);
    if (digits.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
    return name[name.size() - extension.size() - kSuffixDigits - 1] == '.';
}

void removeStaleTemporaries(const std::filesystem::path& folder) {
    const int fd = retryingOpen(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    struct CloseDir {
        void operator()(DIR* d) const { closedir(d); }
    };
    std::unique_ptr<DIR, CloseDir> dir(fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir.get()))
        if (isTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
    const int at = dirfd(dir.get());
    for (const std::string& name : names) {
        Descriptor file(::openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened, named;
        if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        // A writer at work holds the lock; a writer that died holds nothing.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (::fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(opened, named))
            ::unlinkat(at, name.c_str(), 0);
    }
}

std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // No link is followed and a named pipe does not block the open; the descriptor is then
    // tested, so nothing swapped in after a check is read.
    Descriptor file(retryingOpen(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ELOOP || errno == ENXIO) throw FileError(FileError::Code::corruptFile, path);
        throw FileError::fromErrno(errno, Access::read, path);
    }
    struct stat st;
    if (fstat(file.get(), &st) != 0) throw FileError::fromErrno(errno, Access::read, path);
    if (!S_ISREG(st.st_mode)) throw FileError(FileError::Code::corruptFile, path);
    if (std::uintmax_t(std::max<off_t>(st.st_size, 0)) > maxBytes)
        throw FileError(FileError::Code::tooLarge, path);

    const std::size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    std::string bytes;
    bytes.resize(std::min<std::size_t>(limit, std::size_t(std::max<off_t>(st.st_size, 0)) + 1));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() >= limit) break;
            bytes.resize(std::min(limit, bytes.size() * 2 + 4096));
        }
        const ssize_t n = retryingRead(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0) throw FileError::fromErrno(errno, Access::read, path);
        if (n == 0) break;
        filled += std::size_t(n);
    }
    if (filled > maxBytes) throw FileError(FileError::Code::tooLarge, path);
    bytes.resize(filled);
    return bytes;
}

void removeFile(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) throw FileError::fromErrno(errno, Access::write, path);
}

void copyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    const Descriptor in(retryingOpen(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) throw FileError::fromErrno(errno, FileError::Access::read, from);
    Descriptor out(retryingOpen(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!out.valid()) throw FileError::fromErrno(errno, FileError::Access::write, to);
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const ssize_t n = retryingRead(in.get(), buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) throw FileError::fromErrno(errno, FileError::Access::read, from);
        if (!writeAll(out.get(), {buffer.data(), std::size_t(n)}))
            throw FileError::fromErrno(errno, FileError::Access::write, to);
    }
    if (!out.close()) throw FileError::fromErrno(errno, FileError::Access::write, to);
}

}  // namespace qv::files
