// The Drive web site's folder-view page of the public import: the scrape, and the local names
// its entries would get.
#include "fuzz/common/Fuzz.h"
#include "main/sources/GoogleDriveImport.h"
#include "main/sources/PhotoSourceError.h"

// Parses the input as a folder page, where only two refusal kinds are accepted, then checks the
// listing that comes out and hands its photos to the download planner.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv;
    using namespace qv::GoogleDriveImport;
    PublicListing listing;
    try {
        listing = parsePublicFolderHTML(fuzz::text(data, size));
    } catch (const PhotoSourceError& e) {
        QV_FUZZ_CHECK(e.kind() == PhotoSourceError::Case::privateFolderNeedsAuth ||
                      e.kind() == PhotoSourceError::Case::noReadablePhotos);
        return 0;
    }
    QV_FUZZ_CHECK(listing.photos.size() <= 250);
    // A missing title is fine, but one that is present must hold text.
    QV_FUZZ_CHECK(!listing.title || !listing.title->empty());
    std::set<std::string> ids;
    for (const RemotePhoto& photo : listing.photos) {
        QV_FUZZ_CHECK(isValidID(photo.id));
        // insert reports false for an id already in the set, so two photos sharing an id fail
        // here.
        QV_FUZZ_CHECK(ids.insert(photo.id).second);
    }
    for (const PlannedDownload& download : planDownloads(listing.photos, "/imports"))
        QV_FUZZ_CHECK(download.destination.parent_path() == "/imports");
    return 0;
}
