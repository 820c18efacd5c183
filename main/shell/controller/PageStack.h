#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "main/collection/Photo.h"
#include "main/shell/panel/DetailPage.h"
#include "main/shell/panel/ShellPages.h"

namespace qv {

class PanelHost;
class Quorvel;

// The pages over the shelf, bottom first: the top page replaces the surface as the panel's
// content, fitted around where the panel was, and "Back" returns to the page beneath, or to the
// shelf at the frame it had when the first page opened.
class PageStack : public ShellPages {
public:
    struct Services {
        // Makes a page the panel's content, with what its back keys do, or the surface again.
        std::function<void(QWidget* page, std::function<void()> back)> show =
            [](QWidget*, std::function<void()>) {};
        std::function<void()> showSurface = [] {};
        // Called before a page is pushed: the shelf interaction lets go and a pinch ends.
        std::function<void()> willPush = [] {};
        // The main menu's "Memories" part is built again for the open page.
        std::function<void()> rebuildMenu = [] {};
        // Whether the application may take the focus (not when it runs headless).
        bool mayActivate = true;
        // The builders of the pages of the book, a photo and a gift; none opens nothing.
        // None: the book's own spread.
        std::function<DetailPage*(PageStack&, std::shared_ptr<BookView>)> book;
        std::function<DetailPage*(PageStack&, const files::FileURL&, const std::string& title)>
            photo;
        std::function<DetailPage*(PageStack&, std::shared_ptr<GiftSession> session)> gift;
    };

    PageStack(PanelHost& panel, Services services);
    ~PageStack() override;

    // The controller, once it exists (it is made with this stack).
    void attach(Quorvel& app) { app_ = &app; }

    // Shows a new page on top; the stack owns it from here.
    void push(DetailPage* page);
    // Fits the panel around a page (its return frame, else the panel's frame) and shows it.
    void displayPage(DetailPage& page, bool focus);
    // "Back".
    void previousPage() override;
    DetailPage* top() const { return pages_.empty() ? nullptr : pages_.back().data(); }
    std::size_t size() const { return pages_.size(); }

    // The shelf's photos in order without those whose place a gift holds.
    static std::vector<Photo> visiblePhotos(const Quorvel& app);

    // ShellPages.
    bool isOpen() const override { return !pages_.empty(); }
    void closeAll() override;
    void closeToShelf() override;
    std::size_t depth() const override { return pages_.size(); }
    std::optional<std::size_t> bookIndex() const override;
    void returnTo(std::size_t index) override;
    void removeFrom(std::size_t index) override;
    void pushBook(std::shared_ptr<BookView> book) override;
    void showPhoto(const files::FileURL& photo, const std::string& title) override;
    void presentGift(std::shared_ptr<GiftSession> session) override;
    GiftSession* topGift() const override;

private:
    void remove(DetailPage* page);

    PanelHost& panel_;
    Services services_;
    Quorvel* app_ = nullptr;
    std::vector<QPointer<DetailPage>> pages_;
};

}  // namespace qv
