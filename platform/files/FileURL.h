#pragma once

#include <compare>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/Coding.h"

namespace qv::files {

// An absolute file path as a URL. Its text is "file://" followed by the path with every byte
// outside the URL path set percent-encoded ("%20" for a space, "%FF" for a byte that is not
// UTF-8), so any name the file system holds survives JSON. The path is normalised once: repeated
// slashes fold and no trailing slash is kept but the root's. "." and ".." stay until
// standardized(). URLs compare by their path bytes.
class FileURL {
public:
    // A relative path is taken from the working folder. The empty path is the working folder.
    static FileURL fromPath(std::string_view path);

    // Strict reading of the text form: scheme "file", an empty host or "localhost", an absolute
    // path of URL path characters and well-formed escapes, no query or fragment, no NUL. A
    // trailing slash is accepted. Nothing for any other text.
    static std::optional<FileURL> parse(std::string_view text);

    const std::string& path() const { return path_; }
    std::filesystem::path filesystemPath() const { return path_; }
    // "file:///Users/me/My%20Photos".
    std::string string() const;

    // The last path component ("" for the root).
    std::string_view lastComponent() const;
    // After the last "." of the last component, unless that "." begins it ("jpg" of "a.jpg",
    // "" of ".hidden" and of "README").
    std::string_view pathExtension() const;
    // The folder above (the root for the root).
    FileURL parent() const;
    // This path, "/" and `component` (which may hold slashes: then it is several components).
    FileURL appending(std::string_view component) const;

    // "." components removed and each ".." removing the component before it (none above the
    // root), symbolic links not followed: the form under which keys and captions are named.
    FileURL standardized() const;
    // The parent folder with its symbolic links resolved, then the last component again: the
    // form under which two URLs name the same photo. The file itself is not resolved, so a link
    // keeps its own name. The standardized URL when the parent can't be resolved.
    FileURL canonical() const;

    friend bool operator==(const FileURL&, const FileURL&) = default;
    friend std::strong_ordering operator<=>(const FileURL& a, const FileURL& b) {
        return a.path_ <=> b.path_;
    }

private:
    explicit FileURL(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

}  // namespace qv::files

// URLs are coded as their text; a string that is not a file URL fails as data corrupted.
template <>
struct qv::json::Coder<qv::files::FileURL> {
    static constexpr std::string_view name = "URL";
    static void encode(Writer& w, const files::FileURL& url) { w.set(url.string()); }
    static files::FileURL decode(const Reader& r) {
        const std::string text = Coder<std::string>::decode(r);
        if (auto url = files::FileURL::parse(text)) return *url;
        throw r.corrupted("Invalid URL string.");
    }
};
