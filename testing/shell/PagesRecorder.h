#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/pages/GiftSession.h"
#include "main/shell/panel/ShellPages.h"

namespace qv {

// Pages for tests and tools: opening one records it and counts as an open page until closed.
class PagesRecorder : public ShellPages {
public:
    bool isOpen() const override { return open > 0; }
    void closeAll() override;
    void closeToShelf() override { closeAll(); }
    std::size_t depth() const override { return std::size_t(open); }
    // Tests close pages by setting `open`: a book above it is gone.
    std::optional<std::size_t> bookIndex() const override {
        return bookAt && *bookAt < std::size_t(open) ? bookAt : std::nullopt;
    }
    void returnTo(std::size_t index) override;
    void removeFrom(std::size_t index) override;
    void pushBook(std::shared_ptr<BookView> book) override;
    void showPhoto(const files::FileURL& photo, const std::string& title) override;
    void presentGift(std::shared_ptr<GiftSession> session) override;
    GiftSession* topGift() const override { return open > 0 ? gift.get() : nullptr; }
    void previousPage() override;

    int open = 0;
    // "book", "book <gift id>" (opened on a gift), "back to book", "photo <path> <title>",
    // "gift <from>" / "preview <from>".
    std::vector<std::string> shown;
    // The session of the gift page on top (the last opened page when it is a gift).
    std::shared_ptr<GiftSession> gift;
    // The book on the pages, and where (from the bottom).
    std::shared_ptr<BookView> book;
    std::optional<std::size_t> bookAt;
};

}  // namespace qv
