#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files/FileURL.h"
#include "platform/graphics/Image.h"

namespace qv {

// What the selection sheet is made of, apart from its window: the byte-identical copies among an
// album's photos, the grid's sections and the checked set with the sheet's buttons. URLs compare
// as whole values, except when a caller's selection is matched to the files (canonical paths).
namespace PhotoSelection {

// The groups of byte-identical files, each its reference then its matches, in input order;
// groups ordered by the first occurrence of their first file. Only files of one size are ever
// compared, each with its bucket's successive references; a file whose size can't be read is in
// no group, and a URL listed twice is never its own copy.
std::vector<std::vector<files::FileURL>> duplicates(const std::vector<files::FileURL>& files);

// The grid's thumbnail: image 0 turned upright, its longer side at most 288 pixels.
std::optional<gfx::Image> thumbnail(const files::FileURL& url);

// The files, unchanged, whose canonical path is one of the selection's; the rest of the
// selection is dropped.
std::set<files::FileURL> initialSelection(const std::vector<files::FileURL>& files,
                                          const std::set<files::FileURL>& selection);

}  // namespace PhotoSelection

// The sheet's state without its window: sections fixed at construction, the checked set and what
// the buttons do to it.
class SelectionModel {
public:
    struct Section {
        std::optional<std::string> title;  // no heading when absent
        std::vector<files::FileURL> files;
    };

    // `copies` as PhotoSelection::duplicates gives them for `files`.
    SelectionModel(std::vector<files::FileURL> files, std::set<files::FileURL> selected,
                   std::vector<std::vector<files::FileURL>> copies);
    // Finds the copies itself.
    SelectionModel(std::vector<files::FileURL> files, std::set<files::FileURL> selected);

    const std::vector<files::FileURL>& files() const { return files_; }
    const std::vector<std::vector<files::FileURL>>& copies() const { return copies_; }
    const std::vector<Section>& sections() const { return sections_; }
    const std::set<files::FileURL>& selected() const { return selected_; }

    bool isSelected(const files::FileURL& url) const { return selected_.count(url) != 0; }
    void setSelected(const files::FileURL& url, bool on);
    void selectAll();
    void selectNone();
    // In every group with two or more checked files, all but the first checked one unchecked.
    void uncheckCopies();

    bool hasCopies() const { return !copies_.empty(); }
    // "3 of 5 selected".
    std::string countText() const;
    // "Use Photos" only with something checked, so the caller never gets an empty set.
    bool canConfirm() const { return !selected_.empty(); }
    std::string note() const;

private:
    std::vector<files::FileURL> files_;
    std::set<files::FileURL> selected_;
    std::vector<std::vector<files::FileURL>> copies_;
    std::vector<Section> sections_;
};

}  // namespace qv
