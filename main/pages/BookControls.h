#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "main/pages/Book.h"

namespace qv {

// A keepsake's or received gift's tile in the book's grid: its picture, title and caption on a
// rounded card, with the pin and check badges. Clicking runs `action`; a secondary click opens
// the menu `menu` fills.
class BookTile : public QAbstractButton {
public:
    BookTile(std::shared_ptr<BookEntry> entry, bool selected, bool pinned,
             std::optional<std::string> caption, std::function<void()> action,
             QWidget* parent = nullptr);

    const BookEntry& entry() const { return *entry_; }
    bool selected() const { return selected_; }
    bool hovering() const { return hovering_; }
    // The border's width and colour for the tile's state.
    std::pair<double, QColor> border() const;

    // The picture in `rect`: the entry's image fitted (at most 104 × 104) on a soft shadow.
    static void drawArt(QPainter& painter, const QRectF& rect, BookEntry& entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::shared_ptr<BookEntry> entry_;
    bool selected_;
    bool pinned_;
    std::optional<std::string> caption_;
    bool hovering_ = false;
};

// The dashed place of a keepsake still to come: "No. 7", or the moon and the next label.
class EmptySlot : public QWidget {
public:
    EmptySlot(std::int64_t number, std::optional<std::string> label, QWidget* parent = nullptr);

    // The text it shows.
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t number_;
    std::optional<std::string> label_;
};

// The inline name field of the compose page: a borderless line edit exactly as wide as its text
// (or prompt) plus `trailing`, at least 24, over a dashed underline.
class NameField : public QLineEdit {
public:
    static constexpr int minimumWidth = 24;

    NameField(std::string prompt, Binding<std::string> text, double trailing,
              QWidget* parent = nullptr);
    // The binding's value again, without moving the caret while it is the same.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fit();

    Binding<std::string> binding_;
    double trailing_;
};

// The book's main action button: a red rounded face, brighter under the pointer, darker while
// pressed, at 45 % when disabled.
class PrimaryButton : public QAbstractButton {
public:
    PrimaryButton(const QString& label, std::string_view symbol, QWidget* parent = nullptr);

    // The opacity it is drawn at.
    double opacity() const { return isEnabled() ? 1.0 : 0.45; }
    // The face's fill for its state.
    QColor face() const;
    bool hovering() const { return hovering_; }

    QSize sizeHint() const override { return {200, 39}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string symbol_;
    bool hovering_ = false;
};

// A borderless button drawn as a pictogram (the book's actions, page buttons).
class SymbolButton : public QAbstractButton {
public:
    SymbolButton(std::string symbol, double points, QFont::Weight weight, QColor colour, QSize size,
                 QWidget* parent = nullptr);
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    double points_;
    QFont::Weight weight_;
    QColor colour_;
    QSize size_;
    double opacity_ = 1;
};

// `SmallIconLabel`: a pictogram at 11 points, 5 points of space, then the title on one line.
class SmallIconLabel : public QWidget {
public:
    SmallIconLabel(std::string symbol, const QString& title, const QFont& font,
                   const QColor& colour, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QString title_;
    QFont font_;
    QColor colour_;
};

}  // namespace qv
