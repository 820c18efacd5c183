// The folder ids of pasted links and the public road: the folder-view page and its scrape.
#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>
#include <algorithm>

#include "main/sources/DriveShared.h"
#include "main/sources/GoogleDriveImport.h"
#include "main/sources/PhotoSourceError.h"
#include "platform/text/Text.h"

namespace qv::GoogleDriveImport {

namespace {

// Counted in grapheme clusters by folderID after trimming, so a longer paste is refused before it
// is parsed as a link.
constexpr std::size_t kMaxPastedCharacters = 2048;
// Counts accepted photos: entries dropped for their name or as duplicates don't use it up.
constexpr std::size_t kMaxPageEntries = 250;
constexpr std::uint64_t kMaxPageBytes = 8 * 1024 * 1024;

// Either marker tells a folder view that opened, even one without usable photos, from some other
// page; parsePublicFolderHTML picks its error by it.
bool hasFolderMarkup(std::string_view page) {
    return page.find("flip-entry") != std::string_view::npos ||
           page.find("flip-contents") != std::string_view::npos;
}

std::string utf8(QStringView text) {
    return text.toUtf8().toStdString();
}

}  // namespace

// The entries have to stay lower case, because hasAllowedExtension lowers a name's extension
// before looking it up. The set is built on the first call and shared by later ones.
const std::set<std::string, std::less<>>& allowedExtensions() {
    static const std::set<std::string, std::less<>> extensions{"jpeg", "jpg", "heic", "heif",
                                                               "png",  "tif", "tiff", "webp"};
    return extensions;
}

// Both roads put an id into URLs without escaping, and the signed-in one also puts it between
// quotes in a query. This alphabet has no quote, slash, ampersand or space, so an id that passes
// can't change the text around it. The entry pattern in parsePublicFolderHTML repeats the same
// alphabet and the 10 to 128 length; keep the two in step.
bool isValidID(std::string_view text) {
    if (text.size() < 10 || text.size() > 128) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::optional<std::string> folderID(std::string_view pasted) {
    const std::string_view text = text::trimmed(pasted);
    if (text.empty() || text::graphemeCount(text) > kMaxPastedCharacters) return std::nullopt;
    if (isValidID(text)) return std::string(text);

    const auto url = http::parseURL(text);
    if (!url || (url->scheme != "https" && url->scheme != "http")) return std::nullopt;
    if (url->host != kDriveWebHost && url->host != "www." + std::string(kDriveWebHost))
        return std::nullopt;

    // The piece after "folders" decides alone when there is one.
    const std::string path = http::percentDecode(url->path).value_or("");
    // The pieces are views into path, so path must stay alive and unchanged while they are used.
    // Empty pieces are skipped: "/drive//folders/X" gives "drive", "folders" and "X". At the last
    // piece find returns npos, min turns that into the path's length, and i then passes the end
    // and stops the loop.
    std::vector<std::string_view> pieces;
    for (std::size_t i = 0; i <= path.size();) {
        const std::size_t end = std::min(path.find('/', i), path.size());
        if (end > i) pieces.push_back(std::string_view(path).substr(i, end - i));
        i = end + 1;
    }
    const auto folders = std::find(pieces.begin(), pieces.end(), "folders");
    // A path that ends in "folders" has no piece to judge and goes on to the query.
    if (folders != pieces.end() && folders + 1 != pieces.end()) {
        if (isValidID(folders[1])) return std::string(folders[1]);
        return std::nullopt;
    }

    if (!url->query) return std::nullopt;
    // The first item named "id" decides: if its value is missing or invalid the answer is nothing,
    // even when a later "id" would pass.
    for (const http::QueryItem& item : http::queryItems(*url->query)) {
        if (item.name != "id") continue;
        if (item.value && isValidID(*item.value)) return item.value;
        return std::nullopt;
    }
    return std::nullopt;
}

// Knows just the entities in the table and leaves others as they stand. For example,
// "Ann&#39;s.jpg" becomes "Ann's.jpg".
std::string decodeHTMLEntities(std::string_view text) {
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&amp;", "&"},   {"&lt;", "<"},  {"&gt;", ">"},
        {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"},
    };
    std::string out(text);
    // One pass per entity, each building a new string from the stretches between matches, so
    // replacing never shifts text still to be searched.
    for (const auto& [entity, replacement] : kEntities) {
        std::string next;
        next.reserve(out.size());
        std::size_t from = 0;
        for (std::size_t at; (at = out.find(entity, from)) != std::string::npos;
             from = at + entity.size()) {
            next.append(out, from, at - from);
            next += replacement;
        }
        next.append(out, from);
        out = std::move(next);
    }
    return out;
}

PublicListing parsePublicFolderHTML(std::string_view page) {
    // The sign-in markers come first, since a sign-in page can arrive with a success status and
    // would otherwise be read as a folder without entries.
    const std::string accounts(kAccountsHost);
    if (page.find(accounts + "/ServiceLogin") != std::string_view::npos ||
        page.find(accounts + "/v3/signin") != std::string_view::npos ||
        page.find("<title>Google Drive: Sign-in</title>") != std::string_view::npos)
        throw PhotoSourceError::privateFolderNeedsAuth();

    // Qt's PCRE2: std::regex recurses per character and overflows the stack on long pages.
    const QString text = QString::fromUtf8(page.data(), qsizetype(page.size()));
    PublicListing listing;
    static const QString titlePattern = QStringLiteral("<title>([^<]+)</title>");
    if (const auto match = QRegularExpression(titlePattern).match(text); match.hasMatch()) {
        std::string title = decodeHTMLEntities(utf8(match.capturedView(1)));
        constexpr std::string_view suffix = " - Google Drive";
        // Removes the suffix wherever it stands, not just at the end; each round shortens the
        // title, so the loop ends. "Trip - Google Drive" becomes "Trip". A title that is then
        // blank stays unset, and importPublicFolder uses its default name.
        for (std::size_t at; (at = title.find(suffix)) != std::string::npos;)
            title.erase(at, suffix.size());
        if (const std::string_view trimmed = text::trimmed(title); !trimmed.empty())
            listing.title = std::string(trimmed);
    }

    // Escaped so that the dots in the host match only dots.
    const QString host =
        QRegularExpression::escape(QString::fromUtf8(kDriveWebHost.data(), kDriveWebHost.size()));
    // Group 1 is the file id and group 2 its title, still with entities. The lazy [\s\S]*? crosses
    // line breaks, which "." would not do by default, and stops at the nearest title that follows
    // the link.
    const QRegularExpression entry("href=\"https://" + host +
                                   "/file/d/([A-Za-z0-9_-]{10,128})/view[^\"]*\"[^>]*>[\\s\\S]*?"
                                   "<div class=\"flip-entry-title\">([^<]+)</div>");
    std::set<std::string, std::less<>> taken;
    for (auto matches = entry.globalMatch(text);
         matches.hasNext() && listing.photos.size() < kMaxPageEntries;) {
        const QRegularExpressionMatch match = matches.next();
        std::string id = utf8(match.capturedView(1));
        std::string name = decodeHTMLEntities(utf8(match.capturedView(2)));
        // The name is tested before the id is recorded, so a link with a refused name doesn't
        // block a later one with the same id.
        if (!detail::hasAllowedExtension(name)) continue;
        if (!taken.insert(id).second) continue;
        listing.photos.push_back({std::move(id), std::move(name)});
    }
    // Folder markup without one accepted photo means the folder opened but holds nothing usable.
    // Without the markup the empty listing is returned, and importPublicFolder reports it as a
    // folder that needs sign-in.
    if (listing.photos.empty() && hasFolderMarkup(page)) throw PhotoSourceError::noReadablePhotos();
    return listing;
}

// Fetches the page, sorts out the failures, parses the listing and downloads it. The order of the
// checks decides which error the user sees.
ImportedFolder importPublicFolder(std::string_view folderID, const std::filesystem::path& root,
                                  http::Client& http, const Progress& progress,
                                  std::stop_token stop, const GoogleEndpoints& endpoints) {
    if (!isValidID(folderID)) throw PhotoSourceError::invalidDriveURL();
    const http::Request request{
        .method = "GET",
        .url = endpoints.driveWeb + "/embeddedfolderview?id=" + std::string(folderID) + "#list",
        .headers = {{"User-Agent", "Quorvel/1.0"}},
        .body = {},
        .timeout = std::chrono::seconds(30),
        .maxBodyBytes = kMaxPageBytes,
    };
    const http::Response response = http.send(request, stop);
    if (response.status == 401 || response.status == 403 || response.status == 404)
        throw PhotoSourceError::privateFolderNeedsAuth();
    // Looks at the URL the response reports, so a request that ended on the accounts host counts
    // as private whatever its status.
    const auto final = http::parseURL(response.url);
    const auto accounts = http::parseURL(endpoints.accounts);
    if (final && accounts && final->host.find(accounts->host) != std::string::npos)
        throw PhotoSourceError::privateFolderNeedsAuth();
    if (response.tooLarge) throw PhotoSourceError::networkFailed("Folder page too large.");
    // The body must be valid UTF-8 because the parser converts it with QString::fromUtf8, which
    // would quietly put replacement characters in place of bad bytes.
    if (!response.succeeded() || !QByteArrayView(response.body).isValidUtf8())
        throw PhotoSourceError::networkFailed("HTTP " + std::to_string(response.status) + ".");

    const PublicListing listing = parsePublicFolderHTML(response.body);
    if (listing.photos.empty()) {
        if (hasFolderMarkup(response.body)) throw PhotoSourceError::noReadablePhotos();
        throw PhotoSourceError::privateFolderNeedsAuth();
    }
    const files::FileURL directory = prepareImportDirectory(folderID, root);
    // No token is passed on this road; importSignedInFolder hands its token over in the same
    // place.
    const std::int64_t count = downloadFiles(listing.photos, directory.filesystemPath(),
                                             std::nullopt, http, progress, stop, endpoints);
    if (count == 0) throw PhotoSourceError::noReadablePhotos();
    return {listing.title.value_or("Google Drive"), directory, count};
}

}  // namespace qv::GoogleDriveImport
