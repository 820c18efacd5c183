#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/files/FileURL.h"
#include "platform/geometry/Rect.h"

class QLabel;
class QToolButton;

namespace qv {

class GiftSession;

// A page pushed over the shelf for the book, a photo or a gift: a header with the back button
// and the title above the page's content, laid out at its preferred size. The panel is
// frameless, so pressing the header band and dragging moves the panel.
class DetailPage : public QWidget {
public:
    // What a page shows: a photo, a gift's session, the book.
    struct Photo {
        files::FileURL url;
    };
    struct Gift {
        std::shared_ptr<GiftSession> session;
    };
    struct Book {};
    using Destination = std::variant<Photo, Gift, Book>;

    static constexpr double headerHeight = 44;

    // `content` becomes the page's child, `contentSize` its size; `back` is what the header's
    // back button does.
    DetailPage(Destination destination, std::string title, QWidget* content, geo::Size contentSize,
               std::function<void()> back);
    // A page whose content is sized by its own layout (its size hint).
    DetailPage(Destination destination, std::string title, QWidget* content,
               std::function<void()> back);

    const Destination& destination() const { return destination_; }
    const std::string& title() const { return title_; }
    QWidget* content() const { return content_; }
    QToolButton* backButton() const { return back_; }
    QLabel* titleLabel() const { return titleLabel_; }
    geo::Size preferredSize() const { return preferredSize_; }
    // The preferred size, at which the panel lays the page out.
    QSize sizeHint() const override;
    bool isGift() const { return std::holds_alternative<Gift>(destination_); }
    bool isBook() const { return std::holds_alternative<Book>(destination_); }

    // The panel frame to fit around when the page shows again: set when another page is pushed
    // over it, cleared when it shows.
    std::optional<geo::Rect> returnFrame;

    // The panel frame for a page preferring `preferredSize`: shrunk to fit the visible frame
    // (never grown), centred on `around`, then moved inside the visible frame.
    static geo::Rect fit(geo::Size preferredSize, const geo::Rect& around, const geo::Rect& in);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeTitle();
    QWidget* panel() const;

    Destination destination_;
    std::string title_;
    QWidget* content_ = nullptr;
    QToolButton* back_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    geo::Size preferredSize_;
    // While the header band is dragged: the pointer's offset from the panel's origin.
    std::optional<QPoint> grab_;
};

}  // namespace qv
