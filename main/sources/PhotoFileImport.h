#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

#include "platform/files/FileURL.h"

namespace qv {

// Photos picked with the photo picker copied into a new folder of the collection, which then
// becomes an ordinary folder album. Blocking: it runs off the main thread, and `stop` is read
// only between picks.
namespace PhotoFileImport {

// The photo-library picks, position and count (1-based, the count of every pick).
using Progress = std::function<void(std::int64_t position, std::int64_t total)>;

// Copies every pick whose content type is an image into <root>/Imports/photos-<seconds since
// 1970>-<six characters of a new UUID> (made exclusively, so two imports in one second never
// share it) as "%03d-<clean name>", reporting each copied pick. A copy that is no readable photo
// is deleted and not counted. Returns the folder; when no photo was stored (nothing picked, none
// readable, stopped before the first) the folder is removed and noReadablePhotos thrown. A copy
// that fails throws files::FileError and keeps the folder with what it holds.
files::FileURL importResults(const std::vector<files::FileURL>& picks,
                             const std::filesystem::path& root, const Progress& progress,
                             std::stop_token stop);

// One pick into `folder` at 1-based `position`: whether a readable photo is stored.
bool copyImage(const files::FileURL& pick, std::int64_t position,
               const std::filesystem::path& folder);

// The name the picker suggests for a file: its name without the last extension.
std::string suggestedName(const files::FileURL& pick);

}  // namespace PhotoFileImport

}  // namespace qv
