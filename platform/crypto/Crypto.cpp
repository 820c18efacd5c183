/*
 * Wraps OpenSSL's SHA-256 and the kernel's random source. The other random functions all draw
 * through the span form of randomBytes, which either fills the whole buffer or throws.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace qv::crypto {

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    static constexpr char hex[] = "0123456789abcdef";
    // Two digits per byte, high half first: 0xA7 becomes "a7".
    std::string text(2 * std::size_t(length), '0');
    for (unsigned int i = 0; i < length; ++i) {
        text[2 * i] = hex[digest[i] >> 4];
        text[2 * i + 1] = hex[digest[i] & 0xF];
    }
    return text;
}

std::string sha256Hex(std::string_view bytes) {
    return sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void randomBytes(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from done until the buffer is full.
        const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        done += std::size_t(n);
    }
}

std::vector<std::uint8_t> randomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    randomBytes(bytes);
    return bytes;
}

std::int64_t randomSeed() {
    for (;;) {
        std::uint8_t bytes[8];
        randomBytes(bytes);
        std::uint64_t value = 0;
        // Shifts the bytes in, first byte highest. Clearing the top bit afterwards keeps the
        // signed result from being negative, and redrawing zero leaves the other values equally
        // likely.
        for (std::uint8_t b : bytes) value = value << 8 | b;
        // 63 random bits are uniform over 0 ... 2^63 - 1; zero is drawn again.
        value &= 0x7FFF'FFFF'FFFF'FFFFull;
        if (value != 0) return static_cast<std::int64_t>(value);
    }
}

}  // namespace qv::crypto
