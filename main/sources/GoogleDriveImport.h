#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/sources/GoogleEndpoints.h"
#include "platform/files/FileURL.h"
#include "platform/http/Http.h"

namespace qv {

// A pasted Google Drive folder link made into a local folder of photos. The public road reads
// the folder's web page; the signed-in road lists the folder through the Drive v3 files endpoint
// with an access token. Both download at most four files at once into
// <root>/Imports/drive-<folder id>. Everything blocks, runs off the main thread and ends early
// when `stop` is triggered (http::Cancelled). Failures are PhotoSourceError, or the HTTP
// client's, JSON's or the file system's errors unchanged.
namespace GoogleDriveImport {

// One Drive file to download.
struct RemotePhoto {
    std::string id;
    std::string name;  // as listed (entities decoded when it comes from the page)
    friend bool operator==(const RemotePhoto&, const RemotePhoto&) = default;
};

// What an import made.
struct ImportedFolder {
    std::string name;  // the folder's title, or "Google Drive"
    files::FileURL directory;
    std::int64_t count = 0;  // files of the listing now in the folder
};

// What the folder page lists.
struct PublicListing {
    std::optional<std::string> title;
    std::vector<RemotePhoto> photos;  // page order, unique ids, at most 250
};

// A file of a listing page and where it goes.
struct PlannedDownload {
    RemotePhoto file;
    std::filesystem::path destination;
};

// Finished downloads and the number of files, from the thread that runs the import.
using Progress = std::function<void(std::int64_t finished, std::int64_t total)>;

// The lower-cased file-name extensions imported: jpeg, jpg, heic, heif, png, tif, tiff, webp.
const std::set<std::string, std::less<>>& allowedExtensions();

// 10 to 128 characters, each an ASCII letter, digit, "_" or "-".
bool isValidID(std::string_view text);

// The folder id in pasted text: the trimmed text itself when it is an id, else the piece after
// "folders" in a link to the Drive web site (http or https, optionally "www."), else its first
// "id" query item. Nothing otherwise, and for more than 2,048 characters.
std::optional<std::string> folderID(std::string_view pasted);

// "&amp;", "&lt;", "&gt;", "&quot;", "&#39;", "&apos;" replaced, in that order.
std::string decodeHTMLEntities(std::string_view text);

// The title and the image entries of a public folder page. Throws privateFolderNeedsAuth for a
// sign-in page, noReadablePhotos for folder markup without an image.
PublicListing parsePublicFolderHTML(std::string_view page);

// The public road: the folder page, then its photos without a token. Throws
// privateFolderNeedsAuth when the folder needs a sign-in.
ImportedFolder importPublicFolder(std::string_view folderID, const std::filesystem::path& root,
                                  http::Client& http, const Progress& progress,
                                  std::stop_token stop, const GoogleEndpoints& endpoints = {});

// The signed-in road with an access token: title, listing, downloads.
ImportedFolder importSignedInFolder(std::string_view folderID, const std::string& token,
                                    const std::filesystem::path& root, http::Client& http,
                                    const Progress& progress, std::stop_token stop,
                                    const GoogleEndpoints& endpoints = {});

// The folder's name from the files endpoint; nothing for any answer but a good one. Only a
// failed transfer throws.
std::optional<std::string> fetchFolderTitle(std::string_view folderID, const std::string& token,
                                            http::Client& http, std::stop_token stop,
                                            const GoogleEndpoints& endpoints = {});

// The folder's image files from the files endpoint, page by page, at most 250.
std::vector<RemotePhoto> fetchDriveAPIImages(std::string_view folderID, const std::string& token,
                                             http::Client& http, std::stop_token stop,
                                             const GoogleEndpoints& endpoints = {});

// One listing page: its image files (by MIME type, else by name) and the next page's token.
// Throws json::Error for a page that does not decode.
std::pair<std::vector<RemotePhoto>, std::optional<std::string>> decodeDriveAPIList(
    std::string_view bytes);

// <root>/Imports/drive-<id>: the collection's folders above it private, the import folder with
// the default mode. Throws files::FileError.
files::FileURL prepareImportDirectory(std::string_view folderID, const std::filesystem::path& root);

// A safe local name for a listed name: its last path component, every scalar but letters,
// marks, digits, "-", "." and "_" made "_", dots and underscores trimmed, at most 96
// characters, ending in an allowed extension (else `defaultExtension` is put in its place).
std::string sanitizeFilename(std::string_view name, std::string_view defaultExtension);

// Where each listed file goes: its clean name, or when that is taken (ignoring case) the name
// behind its position ("007-"), and while that is taken too "-2", "-3"... before the extension.
std::vector<PlannedDownload> planDownloads(const std::vector<RemotePhoto>& files,
                                           const std::filesystem::path& directory);

// Downloads the files, four at a time, reporting each finished one. Returns how many of them
// are now photos in the folder. The first error stops the others and is thrown once they ended.
// The image tests run on the download threads: the process's Qt application must exist first.
std::int64_t downloadFiles(const std::vector<RemotePhoto>& files,
                           const std::filesystem::path& directory,
                           const std::optional<std::string>& bearerToken, http::Client& http,
                           const Progress& progress, std::stop_token stop,
                           const GoogleEndpoints& endpoints = {});

// One file: true when a photo is at the destination afterwards (one already there is kept
// without a request). An answer that is no photo (status, size outside 128 bytes...50 MiB, an
// HTML page, not an image) gives false and writes nothing.
bool downloadOne(const RemotePhoto& file, const std::filesystem::path& destination,
                 const std::optional<std::string>& bearerToken, http::Client& http,
                 std::stop_token stop, const GoogleEndpoints& endpoints = {});

}  // namespace GoogleDriveImport

}  // namespace qv
