/*
 * Builds the gift values, postcards and JPEG bytes that the collection tests share, and turns a
 * thrown FileError into a code that can be compared. The item builders feed oneItemOfEachKind,
 * which lets a test loop over the kinds, and postcard wraps one item, the lantern charm by
 * default, in texts that pass the write test. Tests copy such a valid value and spoil a single
 * field.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <optional>
#include <string>
#include <vector>

#include "main/collection/GiftItem.h"
#include "main/collection/Postcard.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetTestSupport.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::test {

// One item of each kind, each passing its write test.
inline SubjectPixels subjectGrid(std::int64_t side = 20) {
    SubjectPixels pixels;
    pixels.width = pixels.height = side;
    pixels.rgba.assign(std::size_t(4 * side * side), 0);
    // The cast keeps the low byte, so the pattern wraps instead of growing: byte 36 is 252 and
    // byte 37 is 259 - 256 = 3.
    for (std::size_t i = 0; i < pixels.rgba.size(); ++i) pixels.rgba[i] = std::uint8_t(i * 7);
    pixels.form = SubjectPixels::Form::mug;
    return pixels;
}

inline TurnedProfile turnedProfile() {
    return {40, 100, std::vector<std::int64_t>(33, 20), std::vector<std::int64_t>(32, 0x336699)};
}

inline SceneCharm lanternCharm() {
    return {charm::Kind::lantern, 0xFF0000, 0x000000,
            charm::Appearance{120, 40, 128, 30, std::nullopt}};
}

inline std::vector<GiftItem> oneItemOfEachKind() {
    return {GiftItem(Keepsake::pagoda), GiftItem(subjectGrid()), GiftItem(turnedProfile()),
            GiftItem(lanternCharm()), GiftItem(MeasuredObject(Fields{}.fit()))};
}

inline Postcard postcard(GiftItem item = GiftItem(lanternCharm())) {
    return {.item = std::move(item),
            .to = "Elsin",
            .from = "Tavin",
            .note = "For your shelf",
            .title = std::nullopt,
            .signOff = std::nullopt,
            .theme = std::nullopt};
}

// A small JPEG, with EXIF DateTimeOriginal when a date text is given.
inline std::string jpeg(const char* dateTimeOriginal = nullptr, int side = 24) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(qRgb(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    if (!dateTimeOriginal) return bytes.toStdString();
    // The date goes in as a second pass over the saved JPEG in memory. The finished image is then
    // read back from the Exiv2 object's io, not from `bytes`.
    auto file = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                          long(bytes.size()));
    Exiv2::ExifData exif;
    exif["Exif.Photo.DateTimeOriginal"] = std::string(dateTimeOriginal);
    file->setExifData(exif);
    file->writeMetadata();
    Exiv2::BasicIo& io = file->io();
    // Reading starts at the current position, so without the rewind the copy could miss the start
    // of the image.
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf data = io.read(long(io.size()));
    return std::string(reinterpret_cast<const char*>(data.pData_), std::size_t(data.size_));
}

// The code of the FileError a call throws, or nothing when it returns or throws another error.
template <class F>
std::optional<files::FileError::Code> fileErrorOf(F&& call) {
    try {
        call();
    } catch (const files::FileError& e) {
        return e.code();
    } catch (...) {
    }
    // A normal return and an error of another type both end here, so an empty result alone does
    // not prove that the call succeeded.
    return std::nullopt;
}

}  // namespace qv::test
