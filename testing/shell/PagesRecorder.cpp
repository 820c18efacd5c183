/*
 * Keeps a stack of pages as a bare count, with one book and one gift session at most, and logs
 * each opening as text. bookIndex() compares the book's slot with the count, so lowering the count
 * hides a book before it is closed.
 */
#include "testing/shell/PagesRecorder.h"

#include <algorithm>

namespace qv {

void PagesRecorder::closeAll() {
    open = 0;
    gift.reset();
    removeFrom(0);
}

void PagesRecorder::returnTo(std::size_t index) {
    open = int(index) + 1;
    shown.push_back("back to book");
}

void PagesRecorder::removeFrom(std::size_t index) {
    open = std::min(open, int(index));
    // Tests bookAt itself: once the count has dropped, bookIndex() hides the book and its close()
    // would be missed.
    if (bookAt && *bookAt >= index) {
        if (book) book->close();
        book.reset();
        bookAt.reset();
    }
}

void PagesRecorder::pushBook(std::shared_ptr<BookView> opened) {
    const auto& gift = opened->state().giftID;
    shown.push_back(gift ? "book " + *gift : "book");
    if (!bookIndex()) {
        bookAt = std::size_t(open);
        book = std::move(opened);
    }
    ++open;
    this->gift.reset();
}

void PagesRecorder::showPhoto(const files::FileURL& photo, const std::string& title) {
    ++open;
    gift.reset();
    shown.push_back("photo " + photo.path() + " " + title);
}

void PagesRecorder::presentGift(std::shared_ptr<GiftSession> session) {
    // A gift page on top is replaced.
    if (!gift || open == 0) ++open;
    shown.push_back((session->preview() ? "preview " : "gift ") + session->card().from);
    gift = std::move(session);
}

void PagesRecorder::previousPage() {
    if (open > 0) --open;
    gift.reset();
}

}  // namespace qv
