/*
 * Keeps the open pages as a stack and makes the top one the panel's content. Opening a page
 * records the panel's frame, for the page beneath or for the shelf, so that going back can fit
 * around it. Entries are QPointers and turn null if a page is destroyed elsewhere, which is why
 * they are tested before use. Closing the last page goes through the shelf's layout once a
 * controller is attached, and straight to closeAll before that.
 */
#include "main/shell/controller/PageStack.h"

#include "main/pages/BookSpread.h"
#include "main/shell/controller/Quorvel.h"
#include "main/shell/panel/PanelHost.h"

namespace qv {

PageStack::PageStack(PanelHost& panel, Services services)
    : panel_(panel), services_(std::move(services)) {}

PageStack::~PageStack() {
    // Deleted at once, since deleteLater depends on an event loop that still runs. Pages already
    // destroyed read as null, and deleting null does nothing.
    for (const auto& page : pages_) delete page.data();
}

void PageStack::push(DetailPage* page) {
    if (!page) return;
    if (app_) {
        app_->shelf().endDrop();
        app_->shelf().handling().clear();
    }
    // Recorded before the new page moves the panel. If the shelf stood at A and the first page was
    // moved to B, a second page stores B in the first, while the shelf keeps A.
    if (DetailPage* shown = top()) {
        shown->returnFrame = panel_.frame();
    } else if (app_) {
        app_->shelf().setRootFrame(panel_.frame());
        if (app_->shelf().mode() == Quorvel::Mode::desktop)
            app_->shelf().setShelfOrigin(app_->shelf().rootFrame().origin);
    }
    // Gift pages replace each other instead of stacking.
    if (page->isGift() && top() && top()->isGift()) remove(top());
    if (services_.willPush) services_.willPush();
    if (app_) app_->shelf().abandonPinch();
    pages_.emplace_back(page);
    // Follows the insertion, so a menu built from isOpen() already finds the page open.
    if (services_.rebuildMenu) services_.rebuildMenu();
    displayPage(*page, true);
}

void PageStack::displayPage(DetailPage& page, bool focus) {
    const auto screen = panel_.screen();
    // Without a screen, a fixed area of 1240 by 640 stands in for the visible frame.
    const geo::Rect visible = screen ? screen->visibleFrame : geo::Rect{{0, 0}, {1240, 640}};
    const geo::Rect around = page.returnFrame ? *page.returnFrame : panel_.frame();
    // The return frame serves once; a later display fits around the panel's current frame unless
    // another push has recorded a new one.
    page.returnFrame.reset();
    const geo::Rect frame = DetailPage::fit(page.preferredSize(), around, visible);
    panel_.setLevel(PanelMode::ready);
    panel_.setTitle(page.title());
    if (services_.show) services_.show(&page, [this] { previousPage(); });
    panel_.setFrame(frame);
    if (focus && services_.mayActivate) panel_.orderFront(true);
}

void PageStack::previousPage() {
    if (pages_.empty()) return;
    if (app_ && app_->photoWasEdited() && pages_.size() > 1 && pages_[pages_.size() - 2] &&
        pages_[pages_.size() - 2]->isBook()) {
        // The book is made afresh so that it shows the edited photo's new keepsake.
        app_->setPhotoWasEdited(false);
        // With a book and an edited photo open, this empties the stack and showBook opens a new
        // book. The flag is cleared first, so the next "Back" takes the ordinary way.
        closeToShelf();
        app_->showBook();
        return;
    }
    if (pages_.size() == 1) {
        if (app_) app_->setPhotoWasEdited(false);
        closeToShelf();
        return;
    }
    remove(top());
    if (DetailPage* beneath = top()) displayPage(*beneath, true);
}

// Takes out the page together with entries that have turned null. The loops in returnTo and
// removeFrom rely on this: when top() is null, the call still shortens the stack, so they end.
void PageStack::remove(DetailPage* page) {
    std::erase_if(pages_, [page](const QPointer<DetailPage>& p) { return p == page || !p; });
    // Deferred because "Back" can be called from the page's own handler, which must finish before
    // the page is destroyed.
    if (page) page->deleteLater();
}

void PageStack::closeAll() {
    std::vector<QPointer<DetailPage>> closing;
    // The stack is emptied first, so isOpen() is already false while the surface is being shown.
    closing.swap(pages_);
    if (services_.showSurface) services_.showSurface();
    panel_.setTitle("Quorvel");
    for (const auto& page : closing)
        if (page) page->deleteLater();
}

void PageStack::closeToShelf() {
    if (!app_) {
        closeAll();
        return;
    }
    // layout() empties the stack and puts the surface back.
    app_->shelf().layout(app_->shelf().mode(), app_->shelf().rootFrame().origin);
}

std::optional<std::size_t> PageStack::bookIndex() const {
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] && pages_[i]->isBook()) return i;
    return std::nullopt;
}

// Closes the pages above `index` and shows that one again: with three pages open, index 0 leaves
// the bottom page. An index past the end does nothing.
void PageStack::returnTo(std::size_t index) {
    if (index >= pages_.size()) return;
    while (pages_.size() > index + 1) remove(top());
    if (DetailPage* shown = top()) displayPage(*shown, true);
}

// Also closes the page at `index` and, unlike returnTo, displays nothing afterwards.
void PageStack::removeFrom(std::size_t index) {
    while (pages_.size() > index) remove(top());
}

void PageStack::pushBook(std::shared_ptr<BookView> book) {
    if (services_.book) {
        push(services_.book(*this, std::move(book)));
        return;
    }
    push(new DetailPage(DetailPage::Book{}, "Collection book", new BookSpread(std::move(book)),
                        BookSpread::size, [this] { previousPage(); }));
}

void PageStack::showPhoto(const files::FileURL& photo, const std::string& title) {
    if (services_.photo) push(services_.photo(*this, photo, title));
}

void PageStack::presentGift(std::shared_ptr<GiftSession> session) {
    if (services_.gift) push(services_.gift(*this, std::move(session)));
}

// The session is lent, not handed over: the page shares its ownership, so the pointer mustn't be
// kept beyond the page.
GiftSession* PageStack::topGift() const {
    const DetailPage* page = top();
    if (!page || !page->isGift()) return nullptr;
    return std::get<DetailPage::Gift>(page->destination()).session.get();
}

std::vector<Photo> PageStack::visiblePhotos(const Quorvel& app) {
    std::vector<Photo> visible;
    const std::vector<Photo> ordered = app.shelf().orderedPhotos();
    // Gifts are keyed by place in the full order, so the test uses the unfiltered index. With
    // photos a, b, c and a gift at place 1, the result is a and c.
    for (std::size_t place = 0; place < ordered.size(); ++place) {
        const auto p = std::int64_t(place);
        if (app.loader().activeAlbum().gifts.contains(p)) continue;
        if (app.shelf().transientGift() && app.shelf().transientGift()->first == p) continue;
        visible.push_back(ordered[place]);
    }
    return visible;
}

}  // namespace qv
