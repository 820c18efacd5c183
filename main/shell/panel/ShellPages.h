#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "main/collection/Postcard.h"
#include "main/pages/Book.h"
#include "platform/files/FileURL.h"

namespace qv {

class GiftSession;

// The pages pushed over the shelf (the collection book, a photo's page, the gift viewer) as the
// controller core opens and closes them; the page stack itself lives behind this.
class ShellPages {
public:
    virtual ~ShellPages() = default;

    // Some page is open over the shelf.
    virtual bool isOpen() const = 0;
    // Takes every page off (a mode switch): the surface is the panel's content again and the
    // panel's title "Quorvel".
    virtual void closeAll() = 0;
    // Goes back to where the pages were opened from, restoring the panel origin they began at.
    virtual void closeToShelf() = 0;

    // The pages from the bottom: how many, and where the first book page lies.
    virtual std::size_t depth() const = 0;
    virtual std::optional<std::size_t> bookIndex() const = 0;
    // Takes every page above `index` off and shows that page again.
    virtual void returnTo(std::size_t index) = 0;
    // Takes the page at `index` and every page above it off.
    virtual void removeFrom(std::size_t index) = 0;
    // The collection book on top.
    virtual void pushBook(std::shared_ptr<BookView> book) = 0;
    // A photo's page, the inspector.
    virtual void showPhoto(const files::FileURL& photo, const std::string& title) = 0;
    // The gift viewer for a session (a preview of the user's own gift, or a received one); a gift
    // page on top is replaced.
    virtual void presentGift(std::shared_ptr<GiftSession> session) = 0;
    // The session of the gift page on top; none when the top page is another or no page is open.
    virtual GiftSession* topGift() const = 0;
    // "Back": the page beneath, or the shelf after the last page.
    virtual void previousPage() = 0;
};

}  // namespace qv
