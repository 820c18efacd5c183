// What both roads share: the import folder, the local names and the downloads.
#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "main/sources/DriveShared.h"
#include "main/sources/GoogleDriveImport.h"
#include "main/sources/PhotoSourceError.h"
#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/imageio/ImageSource.h"
#include "platform/text/Text.h"

namespace qv::GoogleDriveImport {

namespace {

// Counted before a default extension is added, so a finished name can be slightly longer.
constexpr std::size_t kMaxNameCharacters = 96;
constexpr std::size_t kParallelDownloads = 4;
constexpr std::size_t kMinPhotoBytes = 128;
// 50 MiB, handed to the HTTP client as the limit for a response body.
constexpr std::uint64_t kMaxPhotoBytes = 52'428'800;

// Letters, marks and numbers of every script stay; marks are included so that accents stored as
// separate characters survive. Spaces, slashes and other punctuation do not pass.
bool isKept(char32_t c) {
    if (c == '-' || c == '.' || c == '_') return true;
    switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            return true;
        default:
            return false;
    }
}

// The last path component as a file path reads it: trailing slashes don't count.
QString lastComponent(QString path) {
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    if (path == u"/") return path;
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The first `count` user-perceived characters.
QString firstCharacters(const QString& text, std::size_t count) {
    return QString::fromStdString(text::graphemePrefix(text.toStdString(), count));
}

// Cuts at the last dot only: "a.b.jpg" becomes "a.b".
QString withoutExtension(const QString& name) {
    const auto dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString extensionOf(const QString& name) {
    const auto dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

}  // namespace

// Creates the folder's import directory or reuses the one from an earlier import, which lets
// photos already there be found again.
files::FileURL prepareImportDirectory(std::string_view folderID,
                                      const std::filesystem::path& root) {
    // The id becomes a path component: only the id alphabet may.
    if (!isValidID(folderID)) throw PhotoSourceError::invalidDriveURL();
    const std::filesystem::path imports = root / "Imports";
    files::createPrivateFolders(imports);
    const std::filesystem::path directory = imports / ("drive-" + std::string(folderID));
    // Creating first and examining EEXIST afterwards leaves no gap between a check and the
    // creation. An existing directory is accepted; anything else under that name is an error.
    if (::mkdir(directory.c_str(), 0777) != 0) {
        const int error = errno;
        if (error != EEXIST)
            throw files::FileError::fromErrno(error, files::FileError::Access::write, directory);
        const auto status = files::targetStatus(directory);
        if (!status || status->type != files::FileStatus::Type::directory)
            throw files::FileError(files::FileError::Code::writeFileExists, directory);
    }
    return files::FileURL::fromPath(directory.string());
}

// Turns a remote name into a single local file name. Given "../a b." and the default "jpg", the
// last component is "a b.", cleaning makes it "a_b.", trimming "a_b", and the result is "a_b.jpg".
std::string sanitizeFilename(std::string_view name, std::string_view defaultExtension) {
    // Decoded before the path is split, so that a slash produced by an entity still counts as a
    // separator.
    const std::string decoded = decodeHTMLEntities(name);
    const QString last =
        lastComponent(QString::fromUtf8(decoded.data(), qsizetype(decoded.size())));
    QString clean;
    for (const char32_t c : last.toUcs4()) {
        if (isKept(c))
            clean += QString::fromUcs4(&c, 1);
        else
            clean += u'_';
    }
    // Without leading dots the name can be neither a hidden file nor "..", and a name made only of
    // dots and underscores ends up empty and becomes "photo".
    qsizetype begin = 0, end = clean.size();
    while (begin < end && (clean[begin] == u'.' || clean[begin] == u'_')) ++begin;
    while (end > begin && (clean[end - 1] == u'.' || clean[end - 1] == u'_')) --end;
    clean = clean.mid(begin, end - begin);
    if (clean.isEmpty()) clean = QStringLiteral("photo");
    // The cut can take the extension with it, so the extension is checked only afterwards. It
    // counts whole graphemes, so no accent is separated from its letter.
    clean = firstCharacters(clean, kMaxNameCharacters);

    const std::string extension = extensionOf(clean).toLower().toStdString();
    if (!allowedExtensions().contains(extension)) {
        clean = withoutExtension(clean);
        if (clean.isEmpty()) clean = QStringLiteral("photo");
        clean +=
            u'.' + QString::fromUtf8(defaultExtension.data(), qsizetype(defaultExtension.size()));
    }
    return clean.toStdString();
}

// Gives each file its own path. The names depend only on the list and its order, so repeating an
// import with the same list finds the earlier files.
std::vector<PlannedDownload> planDownloads(const std::vector<RemotePhoto>& files,
                                           const std::filesystem::path& directory) {
    std::set<QString> used;
    std::vector<PlannedDownload> plan;
    plan.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        QString name = QString::fromStdString(sanitizeFilename(files[i].name, "jpg"));
        // Compared in lower case, since "A.jpg" and "a.jpg" are one file on a case-insensitive
        // file system.
        if (used.contains(name.toLower())) {
            // The number is the position in the list: a second "a.jpg" in second place becomes
            // "002-a.jpg". If the prefixed name is taken too, a counter follows, as in
            // "002-a-2.jpg".
            const QString prefixed = QString::asprintf("%03d-", int(i + 1)) + name;
            name = prefixed;
            for (int n = 2; used.contains(name.toLower()); ++n)
                name = withoutExtension(prefixed) + u'-' + QString::number(n) + u'.' +
                       extensionOf(prefixed);
        }
        used.insert(name.toLower());
        plan.push_back({files[i], directory / name.toStdString()});
    }
    return plan;
}

// Returns true when a readable photo is at the destination, and false when the file is skipped.
// Errors from the client or from writing are thrown and end the whole import in the caller.
bool downloadOne(const RemotePhoto& file, const std::filesystem::path& destination,
                 const std::optional<std::string>& bearerToken, http::Client& http,
                 std::stop_token stop, const GoogleEndpoints& endpoints) {
    // A photo from an earlier run needs no request; a file that does not open as an image is
    // fetched again and replaced.
    if (imageio::ImageSource::open(destination.string())) return true;
    if (!isValidID(file.id)) return false;
    http::Request request{
        .method = "GET",
        .url = bearerToken ? endpoints.driveAPI + "/drive/v3/files/" + file.id +
                                 "?alt=media&supportsAllDrives=true"
                           : endpoints.driveWeb + "/uc?export=download&id=" + file.id,
        .headers = {},
        .body = {},
        .timeout = std::chrono::seconds(60),
        .maxBodyBytes = kMaxPhotoBytes,
    };
    if (bearerToken) request.headers.push_back(detail::bearerHeader(*bearerToken));
    const http::Response response = http.send(request, stop);
    // A successful status is not enough: the server may answer with a web page in place of the
    // file.
    if (!response.succeeded() || response.tooLarge || response.body.size() < kMinPhotoBytes ||
        response.mimeType.find("html") != std::string::npos)
        return false;
    // The bytes are only looked at here, never kept: no copy of them.
    if (!imageio::ImageSource::open(
            QByteArray::fromRawData(response.body.data(), qsizetype(response.body.size()))))
        return false;
    // Written only once the bytes have opened as an image, and atomically, so an interrupted write
    // leaves no half photo under the final name.
    files::writeAtomically(destination, response.body);
    return true;
}

std::int64_t downloadFiles(const std::vector<RemotePhoto>& files,
                           const std::filesystem::path& directory,
                           const std::optional<std::string>& bearerToken, http::Client& http,
                           const Progress& progress, std::stop_token stop,
                           const GoogleEndpoints& endpoints) {
    // The workers refer to entries of this plan, so it is declared before them and outlives them.
    const std::vector<PlannedDownload> plan = planDownloads(files, directory);
    const auto total = std::int64_t(plan.size());

    // The downloads report to this thread, which alone counts, reports progress and starts the
    // next one in the slot that came free.
    struct Outcome {
        std::size_t slot = 0;
        bool photo = false;
        std::exception_ptr error;
    };
    std::mutex mutex;
    std::condition_variable ended;
    std::deque<Outcome> outcomes;
    // Combines two reasons to stop, the caller's request and a failure of one download, into the
    // single token the workers watch.
    std::stop_source cancel;
    const std::stop_callback forward(stop, [&] { cancel.request_stop(); });
    std::array<std::jthread, kParallelDownloads> workers;
    // Leaving early for any reason stops the downloads before the workers are joined.
    struct CancelOnExit {
        std::stop_source& source;
        ~CancelOnExit() { source.request_stop(); }
    } cancelOnExit{cancel};

    std::size_t next = 0, running = 0;
    const auto startNext = [&](std::size_t slot) {
        // The entry is picked while the capture is built, still on the calling thread, so the
        // index needs no lock.
        workers[slot] =
            std::jthread([&, slot, &download = plan[next++], token = cancel.get_token()] {
                Outcome outcome{.slot = slot, .photo = false, .error = nullptr};
                // An exception leaving a thread would terminate the program, so it travels to the
                // calling thread in the outcome.
                try {
                    outcome.photo = downloadOne(download.file, download.destination, bearerToken,
                                                http, token, endpoints);
                } catch (...) {
                    outcome.error = std::current_exception();
                }
                {
                    const std::scoped_lock lock(mutex);
                    outcomes.push_back(std::move(outcome));
                }
                ended.notify_one();
            });
        ++running;
    };
    // With fewer files than slots the remaining threads stay empty; with no files the loop below
    // is skipped and the result is 0.
    for (std::size_t slot = 0; slot < workers.size() && next < plan.size(); ++slot) startNext(slot);

    std::int64_t finished = 0, photos = 0;
    while (running > 0) {
        Outcome outcome;
        {
            std::unique_lock lock(mutex);
            // The condition also covers an outcome queued before the wait began, whose
            // notification would otherwise be missed.
            ended.wait(lock, [&] { return !outcomes.empty(); });
            outcome = std::move(outcomes.front());
            outcomes.pop_front();
        }
        // The worker has already queued its outcome, so this waits only for the thread to wind up
        // before its slot is used again.
        workers[outcome.slot].join();
        --running;
        if (outcome.error) {
            cancel.request_stop();
            // The first error read is the one reported. The other workers are waited for, and
            // their outcomes are dropped.
            for (std::jthread& slot : workers)
                if (slot.joinable()) slot.join();
            std::rethrow_exception(outcome.error);
        }
        // Skipped files count as finished but not as photos: with 5 files of which one is a web
        // page, progress reaches 5 of 5 and the result is 4.
        ++finished;
        if (outcome.photo) ++photos;
        // Called without the lock held, so a slow callback does not keep workers from reporting.
        if (progress) progress(finished, total);
        if (next < plan.size()) startNext(outcome.slot);
    }
    return photos;
}

}  // namespace qv::GoogleDriveImport
