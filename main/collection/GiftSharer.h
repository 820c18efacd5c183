#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/collection/Postcard.h"
#include "platform/desktop/ShareChooser.h"

namespace qv {

// Hands a postcard to the user's ways of sharing: the gift file is written into a private
// transfer folder of its own, offered through the share chooser, and deleted once the share is
// over. A program the chooser started reads the file later, so its folder stays until quit.
// One sharer per shown gift; main thread only.
class GiftSharer : public std::enable_shared_from_this<GiftSharer> {
public:
    struct Options {
        std::shared_ptr<desktop::ShareChooser> chooser = desktop::menuShareChooser();
        // Shows a failure to the user, as an alert over the anchor.
        std::function<void(QWidget& anchor, const std::string& message)> alert = showAlert;
        // The transfers root; shareRoot() unless a test gives another.
        std::filesystem::path root = shareRoot();
    };

    static std::shared_ptr<GiftSharer> make();
    static std::shared_ptr<GiftSharer> make(Options options);

    // The view the chooser opens at; the gift viewer sets it.
    desktop::ViewRef anchor;
    // The transfer folder of the share under way.
    const std::optional<std::filesystem::path>& folder() const { return folder_; }

    // Offers the postcard, or shows why it can't be; nothing while the anchor is gone or a share
    // of this sharer is under way.
    void share(const Postcard& postcard);
    // Writes the postcard into a new transfer folder and returns the file. Throws
    // files::FileError, leaving no folder behind.
    std::filesystem::path prepare(const Postcard& postcard);
    // Ends this sharer's share and deletes its folder.
    void finish();

    // At quit: finishes every share and deletes the folders handed to other programs.
    static void finishAll();
    // At launch: deletes the transfer folders of processes that no longer run, and only those
    // that hold nothing but the gift file. Nothing when the root is not our own private folder.
    static void recoverShares(const std::filesystem::path& root,
                              const std::function<bool(std::int32_t)>& running);
    // The transfers root, "org.quorvel.Quorvel.transfers" in $XDG_RUNTIME_DIR (else in the
    // cache's "Quorvel" folder): private to this user, never in the shared temporary folder.
    static const std::filesystem::path& shareRoot();
    // The sharers whose share is under way; it holds them.
    static const std::map<const GiftSharer*, std::shared_ptr<GiftSharer>>& transfers();
    // The folders of shares handed to another program, deleted at quit.
    static const std::vector<std::filesystem::path>& handedOver();

    static constexpr std::string_view fileName = "Postcard.quorvel";

private:
    explicit GiftSharer(Options options) : options_(std::move(options)) {}
    static void showAlert(QWidget& anchor, const std::string& message);
    void ended(desktop::ShareOutcome outcome);

    Options options_;
    std::optional<std::filesystem::path> folder_;
};

}  // namespace qv
