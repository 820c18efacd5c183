#pragma once

#include <filesystem>
#include <functional>
#include <memory>

class QWidget;

namespace qv::desktop {

// A weak reference to a view: empty once the view is destroyed. It keeps Qt's object headers,
// and their keyword macros, out of the headers that hold one.
class ViewRef {
public:
    ViewRef() = default;
    ViewRef(QWidget* view);  // NOLINT: a view is its reference
    QWidget* get() const;
    explicit operator bool() const { return get() != nullptr; }

private:
    std::shared_ptr<const void> pointer_;  // a QPointer<QWidget>
};

// What became of a file offered for sharing: nothing was chosen, a program was started that
// reads the file later, or the chosen program could not be started.
enum class ShareOutcome { dismissed, launched, failed };

// Offers one file to the user's ways of sharing it, at a view.
class ShareChooser {
public:
    virtual ~ShareChooser() = default;
    // Calls `done` exactly once, possibly before returning.
    virtual void choose(QWidget& anchor, const std::filesystem::path& file,
                        std::function<void(ShareOutcome)> done) = 0;
};

// A menu below the anchor: "Email…" starts the mail program with the file attached
// (xdg-email); "Show in Files" shows it in the file manager (its ShowItems call on the session
// bus, else xdg-open of its folder).
std::shared_ptr<ShareChooser> menuShareChooser();

}  // namespace qv::desktop
