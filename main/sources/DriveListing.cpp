// The signed-in road: the folder's title and its image files through the Drive v3 files
// endpoint.
#include <algorithm>

#include "main/sources/DriveShared.h"
#include "main/sources/GoogleDriveImport.h"
#include "main/sources/Log.h"
#include "main/sources/PhotoSourceError.h"
#include "platform/json/Coding.h"
#include "platform/text/Text.h"

namespace qv::GoogleDriveImport {

namespace {

// Checked after a whole page has been added, so the list can pass it for a moment and is cut back
// at the end.
constexpr std::size_t kMaxListedFiles = 250;
// Pages that keep handing out tokens without reaching the limit end here.
constexpr int kMaxListingRequests = 64;

// A GET with the bearer header and no cap on the body size; the timeout is in seconds and differs
// by caller.
http::Request apiRequest(std::string url, const std::string& token, int seconds) {
    return {
        .method = "GET",
        .url = std::move(url),
        .headers = {detail::bearerHeader(token)},
        .body = {},
        .timeout = std::chrono::seconds(seconds),
        .maxBodyBytes = std::nullopt,
    };
}

}  // namespace

// The title is a nicety: a refused request, a reply of the wrong shape or a blank name gives
// nothing, and the import goes on under a default name. Only JSON errors are caught, so whatever
// http.send throws still reaches the caller.
std::optional<std::string> fetchFolderTitle(std::string_view folderID, const std::string& token,
                                            http::Client& http, std::stop_token stop,
                                            const GoogleEndpoints& endpoints) {
    if (!isValidID(folderID)) return std::nullopt;
    const http::Response response =
        http.send(apiRequest(endpoints.driveAPI + "/drive/v3/files/" + std::string(folderID) +
                                 "?fields=name&supportsAllDrives=true",
                             token, 20),
                  stop);
    if (!response.succeeded()) return std::nullopt;
    try {
        const json::Value document = json::parse(response.body);
        if (!document.is_object()) return std::nullopt;
        const auto name = document.find("name");
        if (name == document.end() || !name->is_string()) return std::nullopt;
        // A view into document, so it is copied into a string before document goes away.
        const std::string_view title = text::trimmed(name->get_ref<const std::string&>());
        if (title.empty()) return std::nullopt;
        return std::string(title);
    } catch (const json::Error& error) {
        qCDebug(qvSources, "the Drive folder's name is not JSON: %s", error.what());
        return std::nullopt;
    }
}

// Returns one page's usable files and the token of the next page, if there is one. Unlike in
// fetchFolderTitle, JSON errors are not caught here and end the import.
std::pair<std::vector<RemotePhoto>, std::optional<std::string>> decodeDriveAPIList(
    std::string_view bytes) {
    const json::Value document = json::parse(bytes);
    const json::ObjectReader page = json::Reader(document).object();
    auto nextPageToken = page.optionalField<std::string>("nextPageToken");
    const json::Reader entries = page.member("files");
    std::vector<RemotePhoto> photos;
    for (std::size_t i = 0, n = entries.count(); i < n; ++i) {
        const json::ObjectReader entry = entries.element(i).object();
        auto id = entry.field<std::string>("id");
        auto name = entry.field<std::string>("name");
        const auto mimeType = entry.optionalField<std::string>("mimeType");
        // One entry with an odd id is skipped without failing the page.
        if (!isValidID(id)) continue;
        // Either sign is enough: "scan" with the type "image/png" is kept, and so is "scan.JPG"
        // without a type, while "notes.txt" with "text/plain" is dropped. The type is lowered
        // first, so "Image/PNG" passes too.
        const bool image = mimeType && detail::asciiLowered(*mimeType).starts_with("image/");
        if (!image && !detail::hasAllowedExtension(name)) continue;
        photos.push_back({std::move(id), std::move(name)});
    }
    return {std::move(photos), std::move(nextPageToken)};
}

// Follows the page tokens and gathers files in the order the service returns them, which the
// request asks to be by name. An HTTP failure on a later page throws, and the files gathered until
// then are dropped.
std::vector<RemotePhoto> fetchDriveAPIImages(std::string_view folderID, const std::string& token,
                                             http::Client& http, std::stop_token stop,
                                             const GoogleEndpoints& endpoints) {
    // The id stands inside the query's quotes: only the id alphabet may.
    if (!isValidID(folderID)) throw PhotoSourceError::invalidDriveURL();
    const std::string query = "'" + std::string(folderID) +
                              "' in parents and trashed = false and mimeType contains 'image/'";
    std::vector<RemotePhoto> photos;
    std::optional<std::string> pageToken;
    // A token that comes back a second time would fetch a page already read, so it ends the
    // listing.
    std::set<std::string> tokensSeen;
    for (int requests = 0; requests < kMaxListingRequests; ++requests) {
        std::vector<std::pair<std::string, std::string>> fields{
            {"q", query},
            {"fields", "nextPageToken,files(id,name,mimeType)"},
            {"orderBy", "name"},
            {"pageSize", "200"},
            {"includeItemsFromAllDrives", "true"},
            {"supportsAllDrives", "true"},
        };
        // Absent from the first request; later ones repeat the same fields and add the token.
        if (pageToken) fields.emplace_back("pageToken", *pageToken);
        const http::Response response =
            http.send(apiRequest(endpoints.driveAPI + "/drive/v3/files?" + http::formEncode(fields),
                                 token, 30),
                      stop);
        // Kept apart from other failures so that a refused token is reported as a need to sign in,
        // not as a network fault.
        if (response.status == 401) throw PhotoSourceError::privateFolderNeedsAuth();
        if (!response.succeeded())
            throw PhotoSourceError::networkFailed("Drive API HTTP " +
                                                  std::to_string(response.status) + ".");
        auto [page, next] = decodeDriveAPIList(response.body);
        photos.insert(photos.end(), std::make_move_iterator(page.begin()),
                      std::make_move_iterator(page.end()));
        // The order of the tests matters: next is read only once it is known to exist. With two
        // full pages of 200, the first leaves 200 and goes on, the second makes 400 and stops, and
        // the resize below keeps the first 250.
        if (photos.size() >= kMaxListedFiles || !next || !tokensSeen.insert(*next).second) break;
        // Moving is fine here because tokensSeen holds its own copy.
        pageToken = std::move(next);
    }
    if (photos.size() > kMaxListedFiles) photos.resize(kMaxListedFiles);
    return photos;
}

// The counterpart of importPublicFolder, with the API in place of the page. The id is checked
// first because fetchFolderTitle would answer a bad one with nothing instead of an error.
ImportedFolder importSignedInFolder(std::string_view folderID, const std::string& token,
                                    const std::filesystem::path& root, http::Client& http,
                                    const Progress& progress, std::stop_token stop,
                                    const GoogleEndpoints& endpoints) {
    if (!isValidID(folderID)) throw PhotoSourceError::invalidDriveURL();
    const auto title = fetchFolderTitle(folderID, token, http, stop, endpoints);
    const std::vector<RemotePhoto> photos =
        fetchDriveAPIImages(folderID, token, http, stop, endpoints);
    // Checked before prepareImportDirectory, so a folder without images never gets that far.
    if (photos.empty()) throw PhotoSourceError::noReadablePhotos();
    const files::FileURL directory = prepareImportDirectory(folderID, root);
    const std::int64_t count =
        downloadFiles(photos, directory.filesystemPath(), token, http, progress, stop, endpoints);
    // Photos were listed but none was downloaded, which is reported just like an empty folder.
    if (count == 0) throw PhotoSourceError::noReadablePhotos();
    return {title.value_or("Google Drive"), directory, count};
}

}  // namespace qv::GoogleDriveImport
