// A page of the Drive files listing of the signed-in import: decoding, and the plan of local
// names, which must stay inside the import folder and differ from each other in any case.
#include <QString>

#include "fuzz/common/Fuzz.h"
#include "main/sources/GoogleDriveImport.h"
#include "platform/json/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv::GoogleDriveImport;
    std::vector<RemotePhoto> files;
    try {
        files = decodeDriveAPIList(qv::fuzz::text(data, size)).first;
    } catch (const qv::json::Error&) {
        return 0;
    }
    for (const RemotePhoto& file : files) QV_FUZZ_CHECK(isValidID(file.id));
    std::set<QString> names;
    for (const PlannedDownload& download : planDownloads(files, "/imports")) {
        QV_FUZZ_CHECK(download.destination.parent_path() == "/imports");
        const std::string name = download.destination.filename().string();
        QV_FUZZ_CHECK(!name.empty() && name != "." && name != ".." && name.front() != '.');
        QV_FUZZ_CHECK(names.insert(QString::fromStdString(name).toLower()).second);
    }
    return 0;
}
