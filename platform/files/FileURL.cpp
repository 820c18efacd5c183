#include "platform/files/FileURL.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace qv::files {

namespace {

// The bytes a URL path keeps as they are: letters, digits and -._~!$&'()*+,;=:@/.
bool inPathSet(unsigned char c) {
    // Plain ASCII ranges, so the locale can't change which bytes are escaped.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::string_view("-._~!$&'()*+,;=:@/").find(char(c)) != std::string_view::npos;
}

// Gives 0 to 15, or -1 for a character that is no hex digit; parse tests for that before joining
// two digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Folds repeated slashes and drops a trailing one (the root keeps its slash).
std::string normalised(std::string_view absolute) {
    std::string out;
    out.reserve(absolute.size());
    for (char c : absolute) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    // The size test keeps "/" itself from becoming empty.
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string workingFolder() {
    // With a null buffer getcwd allocates the result by malloc, hence free as the deleter. A
    // failed call gives the root, so the result is still absolute.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string("/");
}

// Folds ASCII capitals in `text` only, so `lower` must be given in lower case.
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

}  // namespace

FileURL FileURL::fromPath(std::string_view path) {
    if (!path.empty() && path.front() == '/') return FileURL(normalised(path));
    std::string absolute = workingFolder();
    // With "/" as the working folder this makes "//name", which normalised folds.
    if (!path.empty()) absolute += "/" + std::string(path);
    return FileURL(normalised(absolute));
}

std::optional<FileURL> FileURL::parse(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || !equalsIgnoringCase(text.substr(0, colon), "file"))
        return std::nullopt;
    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equalsIgnoringCase(host, "localhost")) return std::nullopt;
    rest.remove_prefix(slash);

    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(rest[i]);
        if (c == '%') {
            // The count includes the "%" itself, so fewer than 3 bytes means a cut-off escape.
            if (rest.size() - i < 3) return std::nullopt;
            const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
            // "%00" is refused because a NUL would end the path early in C calls.
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
            // "%4A" gives 4 << 4 | 10 = 74, the letter J. A decoded "%2F" is a separator like any
            // other, since normalised runs after decoding.
            path += char(hi << 4 | lo);
            i += 2;
        } else if (inPathSet(c)) {
            path += char(c);
        } else {
            return std::nullopt;  // a space, a query, a fragment, a byte beyond ASCII, ...
        }
    }
    return FileURL(normalised(path));
}

std::string FileURL::string() const {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text = "file://";
    text.reserve(text.size() + path_.size());
    for (char ch : path_) {
        // A byte above 127 may be negative as a char and would index hex out of range.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (inPathSet(c)) {
            text += ch;
        } else {
            text += '%';
            text += hex[c >> 4];
            text += hex[c & 0xF];
        }
    }
    return text;
}

std::string_view FileURL::lastComponent() const {
    const std::string_view p = path_;
    // The view points into path_, so it must not outlive this URL.
    return p.substr(p.rfind('/') + 1);
}

std::string_view FileURL::pathExtension() const {
    const std::string_view name = lastComponent();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

FileURL FileURL::parent() const {
    const std::size_t slash = path_.rfind('/');
    // For "/a" and "/" the slash is at 0, where the cut would leave an empty path.
    return FileURL(slash == 0 ? std::string("/") : path_.substr(0, slash));
}

FileURL FileURL::appending(std::string_view component) const {
    return FileURL(normalised(path_ + "/" + std::string(component)));
}

FileURL FileURL::standardized() const {
    // The parts are views into path_, joined into a new string before returning.
    std::vector<std::string_view> parts;
    const std::string_view p = path_;
    for (std::size_t start = 1; start <= p.size();) {
        std::size_t end = p.find('/', start);
        if (end == std::string_view::npos) end = p.size();
        const std::string_view part = p.substr(start, end - start);
        if (part == "..") {
            // "/a/../../b" drops a, ignores the second "..", and gives "/b".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto part : parts) {
        out += '/';
        out += part;
    }
    return FileURL(out.empty() ? std::string("/") : out);
}

FileURL FileURL::canonical() const {
    if (path_ == "/") return *this;
    char resolved[PATH_MAX];
    // Only the parent must exist, so a photo that is gone or not yet written still gets its
    // canonical form.
    if (!realpath(parent().path_.c_str(), resolved)) return standardized();
    return FileURL::fromPath(std::string_view(resolved)).appending(lastComponent());
}

}  // namespace qv::files
