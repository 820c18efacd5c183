#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <memory>

#include "main/collection/Postcard.h"
#include "main/pages/Book.h"
#include "main/pages/PostcardArt.h"

namespace qv {

// The postcard as the book's right pages show it: the paper card, the picture side with the
// keepsake and its postmark, and the received card with its message.

// The paper the compose page's postcard lies on.
class PostcardPaperWidget : public QWidget {
public:
    explicit PostcardPaperWidget(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The picture side: the keepsake's image on the theme's picture, the postmark 56 × 56 turned
// 12° at its top-right corner.
class PostcardPicture : public QWidget {
public:
    // A 2.2 : 1 front across the page, 6 points inside its paper.
    static constexpr int height = 157;

    PostcardPicture(std::shared_ptr<BookEntry> entry, CardTheme theme, bool showsFigure,
                    QWidget* parent = nullptr);
    void setTheme(CardTheme theme);
    CardTheme theme() const { return theme_; }

    // The whole picture side, postmark included, into `rect`.
    static void draw(QPainter& painter, const QRectF& rect, BookEntry& entry, CardTheme theme,
                     bool showsFigure, PhotoWashCache* cache);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<BookEntry> entry_;
    CardTheme theme_;
    bool showsFigure_;
    PhotoWashCache wash_;
};

// A received postcard, turned 1.6° clockwise: its picture over the message (at most six lines,
// the last cut with "…").
class ReceivedCard : public QWidget {
public:
    ReceivedCard(std::shared_ptr<BookEntry> entry, CardTheme theme, QString message,
                 QWidget* parent = nullptr);
    // The lines the message is laid out in, the last one shortened when it runs over.
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF messageRect() const;

    std::shared_ptr<BookEntry> entry_;
    CardTheme theme_;
    QString message_;
    PhotoWashCache wash_;
};

// The picture made a button that opens the entry's photo, with its "View photo" badge.
class PhotoButton : public QAbstractButton {
public:
    PhotoButton(std::shared_ptr<BookEntry> entry, QWidget* picture, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<BookEntry> entry_;
    QWidget* picture_;
    QWidget* badge_ = nullptr;
};

}  // namespace qv
