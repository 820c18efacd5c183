#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"

namespace qv::imageio {

// The formats a photo may come in, told by the file's signature, never by
// its name.
enum class ImageType { jpeg, png, heic, tiff, webp };

struct PixelSize {
    int64_t width = 0;
    int64_t height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The type named by the first bytes of a file, or nothing.
std::optional<ImageType> sniffType(const QByteArray& bytes);

// An opened image file or image bytes. Opening reads only headers and
// metadata; decoding happens on request. Copies share the bytes. Every
// decoding call is safe to make from any thread and gives nothing, never a
// crash, on damaged data.
class ImageSource {
public:
    // Nothing unless the data has a supported signature and reports at
    // least one image.
    static std::optional<ImageSource> open(const std::string& path);
    // A C string is a path, never bytes.
    static std::optional<ImageSource> open(const char* path) { return open(std::string(path)); }
    static std::optional<ImageSource> open(QByteArray bytes);

    ImageType type() const;
    // Number of images (pages, frames, top-level HEIF items), at least 1.
    int64_t count() const;
    // Size of image 0 read from the header, as image() would decode it: as
    // stored for EXIF formats (no orientation applied); for HEIC the
    // container's own rotation is part of the image.
    PixelSize pixelSize() const;
    // EXIF orientation 1...8 of image 0 (1 when absent or invalid; always 1
    // for HEIC, whose rotation the decoder applies itself).
    int orientation() const;

    // Image 0 decoded at full size, without the EXIF orientation.
    std::optional<gfx::Image> image() const;

    // Image 0 decoded from the full image (never an embedded thumbnail),
    // turned upright, its longer side at most maxPixelSize and never
    // enlarged, sides rounded half away from zero and at least 1; alpha
    // kept. JPEG is decoded at a reduced scale by the decoder itself.
    std::optional<gfx::Image> thumbnail(int64_t maxPixelSize) const;

    // EXIF DateTimeOriginal of image 0 as its raw text, e.g.
    // "2023:03:30 14:05:09"; nothing when absent or not text.
    std::optional<std::string> dateTimeOriginal() const;

    struct State;

private:
    explicit ImageSource(std::shared_ptr<const State> state) : state_(std::move(state)) {}
    std::shared_ptr<const State> state_;
};

}  // namespace qv::imageio
