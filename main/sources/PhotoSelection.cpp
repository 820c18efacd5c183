/*
 * Finds files with identical contents and keeps track of which files of a list are checked.
 * duplicates() builds the groups; SelectionModel turns each into a section and puts the remaining
 * files in a last one. The two-argument constructor computes the groups itself and so reads files,
 * while the other takes groups found earlier. After construction the methods here change only
 * selected_, so the sections stay as they were built.
 */
#include "main/sources/PhotoSelection.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/files/FileSystem.h"
#include "platform/imageio/ImageSource.h"

namespace qv {

namespace PhotoSelection {

std::vector<std::vector<files::FileURL>> duplicates(const std::vector<files::FileURL>& files) {
    // Buckets by size, each in input order; a URL enters its bucket once.
    std::map<std::int64_t, std::vector<files::FileURL>> buckets;
    for (const files::FileURL& url : files) {
        const auto status = files::targetStatus(url.filesystemPath());
        // Files whose status can't be read, and anything but regular files, take no part in the
        // comparison.
        if (!status || status->type != files::FileStatus::Type::regular) continue;
        auto& bucket = buckets[status->size];
        // Without this test a URL listed twice would be reported as a copy of itself.
        if (std::find(bucket.begin(), bucket.end(), url) == bucket.end()) bucket.push_back(url);
    }

    std::vector<std::vector<files::FileURL>> groups;
    for (auto& [size, bucket] : buckets) {
        // Each round takes out the first file with all its equals and leaves the others for the
        // next. Same-sized files with contents A B A C B give {A, A}, then {B, B}; the lone C ends
        // the loop. The bucket shrinks every round, so the loop ends.
        while (bucket.size() >= 2) {
            std::vector<files::FileURL> group{bucket.front()};
            std::vector<files::FileURL> rest;
            for (std::size_t i = 1; i < bucket.size(); ++i) {
                if (files::contentsEqual(group.front().filesystemPath(),
                                         bucket[i].filesystemPath()))
                    group.push_back(bucket[i]);
                else
                    rest.push_back(bucket[i]);
            }
            if (group.size() > 1) groups.push_back(std::move(group));
            bucket = std::move(rest);
        }
    }

    // The buckets come out by size, so the groups are put back in input order by their first file.
    // If the larger pair starts at index 0 and the smaller at index 4, the larger goes first. Each
    // grouped URL comes from `files`, so the search succeeds.
    const auto position = [&](const files::FileURL& url) {
        return std::find(files.begin(), files.end(), url) - files.begin();
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        return position(a.front()) < position(b.front());
    });
    return groups;
}

std::optional<gfx::Image> thumbnail(const files::FileURL& url) {
    const auto source = imageio::ImageSource::open(url.path());
    if (!source) return std::nullopt;
    return source->thumbnail(288);
}

std::set<files::FileURL> initialSelection(const std::vector<files::FileURL>& files,
                                          const std::set<files::FileURL>& selection) {
    // Matching goes by canonical path, but the result holds the URLs as `files` spells them,
    // because the model compares URLs directly. Selected files that are not in the list drop out.
    std::set<std::string> paths;
    for (const files::FileURL& url : selection) paths.insert(url.canonical().path());
    std::set<files::FileURL> checked;
    for (const files::FileURL& url : files)
        if (paths.count(url.canonical().path())) checked.insert(url);
    return checked;
}

}  // namespace PhotoSelection

SelectionModel::SelectionModel(std::vector<files::FileURL> files, std::set<files::FileURL> selected,
                               std::vector<std::vector<files::FileURL>> copies)
    : files_(std::move(files)), selected_(std::move(selected)), copies_(std::move(copies)) {
    std::set<files::FileURL> grouped;
    for (const auto& group : copies_) {
        grouped.insert(group.begin(), group.end());
        sections_.push_back({std::to_string(group.size()) + " identical copies", group});
    }
    Section others;
    for (const files::FileURL& url : files_)
        if (!grouped.count(url)) others.files.push_back(url);
    if (!others.files.empty()) {
        // The heading only sets these files apart from the groups; without groups the single
        // section keeps its default title.
        if (!copies_.empty()) others.title = "Other photos";
        sections_.push_back(std::move(others));
    }
}

SelectionModel::SelectionModel(std::vector<files::FileURL> files, std::set<files::FileURL> selected)
    : SelectionModel(files, std::move(selected), PhotoSelection::duplicates(files)) {}

// `url` should be one of files_: this is not checked, and countText() counts whatever the set
// holds.
void SelectionModel::setSelected(const files::FileURL& url, bool on) {
    if (on)
        selected_.insert(url);
    else
        selected_.erase(url);
}

void SelectionModel::selectAll() {
    selected_ = {files_.begin(), files_.end()};
}

void SelectionModel::selectNone() {
    selected_.clear();
}

void SelectionModel::uncheckCopies() {
    for (const auto& group : copies_) {
        bool first = true;
        for (const files::FileURL& url : group) {
            // Unchecked files are passed over before `first` is cleared, so the first checked file
            // stays, not the first of the group. With A unchecked and B and C checked, B stays and
            // C is unchecked. A group with a checked file thus keeps exactly one.
            if (!selected_.count(url)) continue;
            if (!first) selected_.erase(url);
            first = false;
        }
    }
}

std::string SelectionModel::countText() const {
    return std::to_string(selected_.size()) + " of " + std::to_string(files_.size()) + " selected";
}

std::string SelectionModel::note() const {
    return copies_.empty()
               ? "Quorvel shows only the checked photos."
               : "Quorvel shows only the checked photos. Identical copies are grouped at the top.";
}

}  // namespace qv
