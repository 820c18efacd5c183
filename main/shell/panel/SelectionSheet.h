#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "main/sources/PhotoSelection.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace qv {

class PresentationPanel;
class SelectionItem;

// The photo selection sheet: every photo of an album as a checkable thumbnail, identical copies
// grouped at the top, "Use Photos" handing the checked set back. A window-modal dialog on the
// panel; Escape cancels, Return confirms while something is checked.
class SelectionSheet : public QDialog {
public:
    SelectionSheet(std::vector<files::FileURL> files, std::set<files::FileURL> selected,
                   QWidget* parent = nullptr);
    ~SelectionSheet() override;

    const SelectionModel& model() const { return model_; }
    // Thumbnails asked for and not yet made (the grab of a tool waits for none).
    std::size_t loadingCount() const { return loading_.size(); }
    std::size_t thumbnailCount() const { return thumbnails_.size(); }

    void selectAll();
    void selectNone();
    void uncheckCopies();

    // Starts the thumbnails of the cells the scroll area shows.
    void loadVisible();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void update();
    void reload();
    void load(const files::FileURL& url);
    void toggled(const files::FileURL& url, bool on);

    SelectionModel model_;
    QScrollArea* scroll_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* confirm_ = nullptr;
    std::vector<SelectionItem*> cells_;
    std::map<files::FileURL, QImage> thumbnails_;
    std::set<files::FileURL> loading_;
};

namespace PhotoSelection {

// Opens the sheet as the panel's attached sheet with the files whose canonical paths are in
// `selected` checked; `apply` gets the checked set when the user confirms, never when they
// cancel, and never an empty set. Returns at once.
void present(PresentationPanel& panel, const std::vector<files::FileURL>& files,
             const std::set<files::FileURL>& selected,
             std::function<void(std::set<files::FileURL>)> apply);

}  // namespace PhotoSelection

}  // namespace qv
