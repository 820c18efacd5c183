#pragma once

#include <QDateTime>
#include <QString>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qv {

// What the photo's page tells about a photo; so far when it was taken.
struct PhotoInspector {
    // When the photo was taken: its EXIF original date read strictly as "yyyy:MM:dd HH:mm:ss" in
    // the local time zone, else the file's birth time where the file system keeps one, else
    // nothing.
    static std::optional<QDateTime> takenDate(const std::filesystem::path& photo);
    // The EXIF date text alone, read strictly; nothing for any other form or an impossible date.
    static std::optional<QDateTime> exifDate(std::string_view text);
    // A date as the caption shows it, "Mar 30, 2023" in the user's locale.
    static QString captionDate(const QDateTime& date);
};

}  // namespace qv
