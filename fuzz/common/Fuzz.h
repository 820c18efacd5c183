#pragma once

// Helpers shared by the fuzz targets. A target's entry point is
//
//     extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
//
// returning 0; refusing bad input through the decoder's own error is the
// expected outcome, so only crashes, sanitizer reports, leaks, hangs and
// failed QV_FUZZ_CHECKs are findings.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

// An invariant of the decoder that the input broke: a finding.
#define QV_FUZZ_CHECK(condition)                                                               \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

namespace qv::fuzz {

inline std::span<const std::uint8_t> bytes(const std::uint8_t* data, std::size_t size) {
    return {data, size};
}
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The bytes as an anonymous in-memory file, for decoders that take a path.
class MemoryFile {
public:
    explicit MemoryFile(std::span<const std::uint8_t> bytes) : fd_(memfd_create("fuzz", 0)) {
        QV_FUZZ_CHECK(fd_ >= 0);
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = write(fd_, bytes.data() + written, bytes.size() - written);
            QV_FUZZ_CHECK(n > 0);
            written += std::size_t(n);
        }
    }
    ~MemoryFile() { close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

}  // namespace qv::fuzz
