#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "main/pages/Book.h"

class QComboBox;
class QPlainTextEdit;
class QLabel;

namespace qv {

class NameField;
class PrimaryButton;
class SmallIconLabel;

// The compose page of a collected keepsake: its postcard with the form, the theme picker, the
// "Preview gift" button and the footnote. Typing saves through the book's bindings and only
// refreshes what follows from the draft (problem, counter, button, footnote, field widths), so
// the field being typed in keeps its focus.
class ComposePage : public QWidget {
public:
    ComposePage(BookView& book, std::shared_ptr<BookEntry> entry, QWidget* parent = nullptr);

    void refresh();

    // The draft as the page shows it now, and its problem.
    std::optional<std::string> problem() const;
    PrimaryButton* previewButton() const { return preview_; }
    QLabel* counter() const { return counter_; }
    QWidget* footnote() const { return footnote_; }
    QComboBox* themePicker() const { return theme_; }
    // The recipient, sender, sign-off and gift-name fields (the last absent for a built-in
    // keepsake), and the note.
    NameField* recipient() const { return to_; }
    NameField* sender() const { return from_; }
    NameField* signOff() const { return signOff_; }
    NameField* giftName() const { return title_; }
    QPlainTextEdit* note() const { return note_; }

private:
    void rebuildFootnote();

    BookView& book_;
    std::shared_ptr<BookEntry> entry_;
    QComboBox* theme_ = nullptr;
    NameField* to_ = nullptr;
    NameField* from_ = nullptr;
    NameField* signOff_ = nullptr;
    NameField* title_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QLabel* counter_ = nullptr;
    PrimaryButton* preview_ = nullptr;
    QWidget* footnoteSlot_ = nullptr;
    QWidget* footnote_ = nullptr;
    QWidget* picture_ = nullptr;
};

// A skipped photo's 54 × 54 thumbnail square, its picture made on another thread; a picture
// that arrives after the square was given another photo (or is gone) is dropped.
class SkippedThumbnail : public QWidget {
public:
    using Loader = std::function<std::optional<QImage>(const files::FileURL&)>;

    SkippedThumbnail(files::FileURL url, Loader loader, QWidget* parent = nullptr);
    // Shows another photo: the square starts empty and loads again.
    void setURL(files::FileURL url);
    const std::optional<QImage>& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    files::FileURL url_;
    Loader loader_;
    std::optional<QImage> image_;
    // The load that may still set the picture.
    std::uint64_t generation_ = 0;
};

namespace bookPages {

QWidget* receivedPage(BookView& book, const std::shared_ptr<BookEntry>& entry);
QWidget* skippedPage(BookView& book);
QWidget* emptyPage();
// The line under the button: the problem, or what the gift carries.
QWidget* footnote(const std::optional<std::string>& problem, bool includesPixels);
// The received message as the card shows it, and the accessibility label of it.
QString message(const Postcard& postcard);

}  // namespace bookPages

}  // namespace qv
