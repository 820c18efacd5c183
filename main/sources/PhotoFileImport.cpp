/*
 * Copies picked images one by one into a newly made folder and keeps each copy only if it opens as
 * an image. importResults() makes the folder, filters the picks by MIME type and passes each one's
 * position to copyImage(), where it becomes the name's prefix and keeps equal names apart. The
 * clean name and the allowed extensions come from GoogleDriveImport, so both kinds of import
 * follow the same naming rules.
 */
#include "main/sources/PhotoFileImport.h"

#include <sys/stat.h>

#include <QMimeDatabase>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

#include "main/sources/GoogleDriveImport.h"
#include "main/sources/PhotoSourceError.h"
#include "platform/crypto/Uuid.h"
#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/imageio/ImageSource.h"

namespace qv::PhotoFileImport {
namespace {

using files::FileError;

// A new folder of its own under Imports; another import's folder of the same second is never
// reused.
std::filesystem::path makeImportFolder(const std::filesystem::path& root) {
    const std::filesystem::path imports = root / "Imports";
    files::createPrivateFolders(imports);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    for (;;) {
        const std::filesystem::path folder = imports / ("photos-" + std::to_string(seconds) + "-" +
                                                        crypto::Uuid::random().text().substr(0, 6));
        // mkdir tests and creates in one step, failing with EEXIST when the name is taken; the
        // loop then draws new random characters. Any other error is thrown, since another name
        // would not cure it.
        if (::mkdir(folder.c_str(), 0777) == 0) return folder;
        if (errno != EEXIST) throw FileError::fromErrno(errno, FileError::Access::write, folder);
    }
}

bool isImage(const files::FileURL& pick) {
    static const QMimeDatabase database;
    // The default match mode weighs the content as well as the name, so a picture without a usual
    // suffix can still pass.
    return database.mimeTypeForFile(QString::fromStdString(pick.path()))
        .name()
        .startsWith(QLatin1String("image/"));
}

}  // namespace

std::string suggestedName(const files::FileURL& pick) {
    const std::string_view name = pick.lastComponent();
    const std::string_view extension = pick.pathExtension();
    // A name without a dot is kept whole. With a trailing dot the extension is empty too, but
    // "photo." goes on to the next line, which cuts 0 + 1 characters and gives "photo".
    if (extension.empty() && (name.empty() || name.back() != '.')) return std::string(name);
    return std::string(name.substr(0, name.size() - extension.size() - 1));
}

bool copyImage(const files::FileURL& pick, std::int64_t position,
               const std::filesystem::path& folder) {
    std::string suggested = suggestedName(pick);
    if (suggested.empty()) suggested = "photo-" + std::to_string(position);
    std::string extension(pick.pathExtension());
    // std::tolower is undefined for negative values, which a plain char can hold for bytes outside
    // ASCII.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Only the name changes; the bytes are copied as they are. "Beach.HEIC" at position 7 becomes
    // "007-Beach.heic", while "Beach.gif" there becomes "007-Beach.jpg".
    if (!GoogleDriveImport::allowedExtensions().count(extension)) extension = "jpg";

    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%03lld-", static_cast<long long>(position));
    const std::filesystem::path destination =
        folder / (prefix + GoogleDriveImport::sanitizeFilename(suggested, extension));

    std::error_code error;
    // symlink_status does not follow links, so a dangling link is noticed too and the link itself
    // is removed. When remove() gives false without an error, the entry had already gone.
    if (std::filesystem::symlink_status(destination, error).type() !=
            std::filesystem::file_type::not_found &&
        !std::filesystem::remove(destination, error) && error)
        throw FileError::fromErrno(error.value(), FileError::Access::write, destination);
    files::copyToNewFile(pick.filesystemPath(), destination);

    // The copy is opened, not the pick, so the result speaks for what is now in the folder.
    if (const auto source = imageio::ImageSource::open(destination.string());
        source && source->count() > 0)
        return true;
    std::filesystem::remove(destination, error);
    return false;
}

files::FileURL importResults(const std::vector<files::FileURL>& picks,
                             const std::filesystem::path& root, const Progress& progress,
                             std::stop_token stop) {
    const std::filesystem::path folder = makeImportFolder(root);
    const auto total = std::int64_t(picks.size());
    std::int64_t stored = 0;
    for (std::int64_t i = 1; i <= total; ++i) {
        // A stop after at least one stored photo is no failure: the folder is returned with what
        // it holds.
        if (stop.stop_requested()) break;
        const files::FileURL& pick = picks[std::size_t(i - 1)];
        // Skipped picks still use up their position: an image, a text file and an image give the
        // prefixes "001-" and "003-".
        if (!isImage(pick)) continue;
        if (copyImage(pick, i, folder)) ++stored;
        if (progress) progress(i, total);
    }
    if (stored == 0) {
        std::error_code ignored;
        // A failed removal is ignored so that the caller still gets noReadablePhotos.
        std::filesystem::remove_all(folder, ignored);
        throw PhotoSourceError::noReadablePhotos();
    }
    return files::FileURL::fromPath(folder.string());
}

}  // namespace qv::PhotoFileImport
