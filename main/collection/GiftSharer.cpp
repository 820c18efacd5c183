#include "main/collection/GiftSharer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMessageBox>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <charconv>

#include "main/collection/Log.h"
#include "platform/crypto/Uuid.h"
#include "platform/files/ApplicationIdentifier.h"
#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Locations.h"

namespace qv {

namespace {

using files::FileError;

std::map<const GiftSharer*, std::shared_ptr<GiftSharer>>& sharing() {
    static std::map<const GiftSharer*, std::shared_ptr<GiftSharer>> sharers;
    return sharers;
}

std::vector<std::filesystem::path>& handedFolders() {
    static std::vector<std::filesystem::path> folders;
    return folders;
}

// Whether the root is a private folder of ours: a directory, not a link, owned by us, mode 0700
// (ours is set so). Tested on the opened folder, so a link or a swapped folder can't slip in.
bool isOwnPrivateFolder(const std::filesystem::path& root) {
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool own = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (own && (st.st_mode & 07777) != 0700) own = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return own;
}

// The root, made when missing, then verified: a file error otherwise.
void prepareRoot(const std::filesystem::path& root) {
    if (!files::linkStatus(root)) files::createPrivateFolders(root);
    if (!isOwnPrivateFolder(root)) throw FileError(FileError::Code::writeNoPermission, root);
}

// Whether a folder entry is the gift file or a temporary file of a write of it.
bool isTransferFile(std::string_view name) {
    if (name == GiftSharer::fileName) return true;
    return files::isTemporaryName(name) && name.substr(1).starts_with(GiftSharer::fileName) &&
           name[GiftSharer::fileName.size() + 1] == '.';
}

// Deletes a transfer folder: its one file and what an interrupted write of it left, then the
// folder. Anything else in it keeps it.
void removeTransfer(const std::filesystem::path& folder) {
    files::removeStaleTemporaries(folder);
    ::unlink((folder / GiftSharer::fileName).c_str());
    ::rmdir(folder.c_str());
}

// The name split once at "_", leading separators skipped, an empty rest dropped.
std::vector<std::string_view> splitOnce(std::string_view name) {
    std::vector<std::string_view> pieces;
    const std::size_t start = name.find_first_not_of('_');
    if (start == std::string_view::npos) return pieces;
    name.remove_prefix(start);
    const std::size_t separator = name.find('_');
    pieces.push_back(name.substr(0, separator));
    if (separator != std::string_view::npos && separator + 1 < name.size())
        pieces.push_back(name.substr(separator + 1));
    return pieces;
}

// A decimal 32-bit integer with an optional sign, nothing else.
std::optional<std::int32_t> int32(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::shared_ptr<GiftSharer> GiftSharer::make() {
    return make(Options{});
}

std::shared_ptr<GiftSharer> GiftSharer::make(Options options) {
    return std::shared_ptr<GiftSharer>(new GiftSharer(std::move(options)));
}

const std::filesystem::path& GiftSharer::shareRoot() {
    static const std::filesystem::path root =
        files::privateRuntimeBase() / (std::string(files::applicationIdentifier) + ".transfers");
    return root;
}

const std::map<const GiftSharer*, std::shared_ptr<GiftSharer>>& GiftSharer::transfers() {
    return sharing();
}

const std::vector<std::filesystem::path>& GiftSharer::handedOver() {
    return handedFolders();
}

void GiftSharer::showAlert(QWidget& anchor, const std::string& message) {
    QMessageBox::warning(anchor.window(), QString(), QString::fromStdString(message));
}

void GiftSharer::share(const Postcard& postcard) {
    QWidget* view = anchor.get();
    if (!view || folder_) return;
    std::filesystem::path file;
    try {
        file = prepare(postcard);
    } catch (const FileError& error) {
        options_.alert(*view, error.localizedDescription());
        return;
    }
    // The chooser may answer at once; the sharer is held by the transfers until it does.
    const std::weak_ptr<GiftSharer> self = weak_from_this();
    options_.chooser->choose(*view, file, [self](desktop::ShareOutcome outcome) {
        if (const auto sharer = self.lock()) sharer->ended(outcome);
    });
}

void GiftSharer::ended(desktop::ShareOutcome outcome) {
    if (outcome == desktop::ShareOutcome::launched && folder_) {
        // The started program reads the file later: the folder waits for quit, the sharer is
        // free for the next share.
        handedFolders().push_back(*folder_);
        folder_.reset();
    }
    finish();
}

std::filesystem::path GiftSharer::prepare(const Postcard& postcard) {
    finish();
    prepareRoot(options_.root);
    const std::filesystem::path folder =
        options_.root / (std::to_string(::getpid()) + "_" + crypto::Uuid::random().text());
    if (::mkdir(folder.c_str(), 0700) != 0)
        throw FileError::fromErrno(errno, FileError::Access::write, folder);
    folder_ = folder;
    const std::filesystem::path file = folder / fileName;
    try {
        // mkdir's mode passes through the umask; the folder is exactly 0700.
        if (::chmod(folder.c_str(), 0700) != 0)
            throw FileError::fromErrno(errno, FileError::Access::write, folder);
        files::writePrivateFile(file, postcard.encoded());
    } catch (...) {
        finish();
        throw;
    }
    if (auto self = weak_from_this().lock()) sharing()[this] = self;
    return file;
}

void GiftSharer::finish() {
    // Keeps this sharer alive to the end of the call when the transfers held the last reference.
    const auto held = weak_from_this().lock();
    sharing().erase(this);
    if (folder_) removeTransfer(*folder_);
    folder_.reset();
}

void GiftSharer::finishAll() {
    std::vector<std::shared_ptr<GiftSharer>> open;
    for (const auto& [key, sharer] : sharing()) open.push_back(sharer);
    for (const auto& sharer : open) sharer->finish();
    for (const auto& folder : handedFolders()) removeTransfer(folder);
    handedFolders().clear();
}

void GiftSharer::recoverShares(const std::filesystem::path& root,
                               const std::function<bool(std::int32_t)>& running) {
    if (!isOwnPrivateFolder(root)) return;
    std::vector<files::DirectoryEntry> entries;
    try {
        entries =
            files::listDirectory(files::FileURL::fromPath(root.string()), {.includeHidden = true});
    } catch (const FileError& error) {
        qCDebug(qvCollection, "no shares to recover: %s can't be listed: %s", root.c_str(),
                error.what());
        return;
    }
    for (const files::DirectoryEntry& entry : entries) {
        const auto pieces = splitOnce(entry.name);
        if (pieces.size() != 2) continue;
        const auto pid = int32(pieces[0]);
        if (!pid || running(*pid)) continue;
        if (!crypto::Uuid::parse(pieces[1])) continue;
        const auto status = files::linkStatus(root / entry.name);
        if (!status || status->type != files::FileStatus::Type::directory) continue;
        try {
            const auto inside = files::listDirectory(
                files::FileURL::fromPath((root / entry.name).string()), {.includeHidden = true});
            if (inside.empty() ||
                !std::ranges::all_of(inside, [](const auto& e) { return isTransferFile(e.name); }))
                continue;
        } catch (const FileError& error) {
            qCDebug(qvCollection, "the share %s is left: it can't be listed: %s",
                    (root / entry.name).c_str(), error.what());
            continue;
        }
        removeTransfer(root / entry.name);
    }
}

}  // namespace qv
