#pragma once

#include <QWidget>

#include "main/pages/PostcardArt.h"

// The postcard art as widgets, for pages laid out with widgets. Each redraws from its fields.
namespace qv {

// A postcard front filling the widget (fitted 2.2 : 1 and centred); one accessible element.
class PostcardFrontView : public QWidget {
public:
    explicit PostcardFrontView(PostcardFront front, QWidget* parent = nullptr);
    const PostcardFront& front() const { return front_; }
    void setFront(PostcardFront front);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PostcardFront front_;
    PhotoWashCache wash_;
};

// A postmark filling the widget from its top-left corner; hidden from accessibility, a mouse
// click goes through to what lies beneath.
class PostmarkView : public QWidget {
public:
    explicit PostmarkView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A paper card around one content widget: the content sits PostcardPaper::padding inside the
// paper, which sits PostcardPaper::shadowReach inside this widget so the shadows have room.
class PostcardPaperView : public QWidget {
public:
    explicit PostcardPaperView(QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    // The widget's size for a content size.
    static QSize sizeFor(QSize content);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

}  // namespace qv
