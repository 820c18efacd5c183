/*
 * Plays the import choosers from a script: folder answers are taken from a queue, while the picker
 * and the sheet only store their callbacks until pick, confirm or cancel consumes them. Counters
 * and the last sheet's contents are kept for inspection.
 */
#include "main/shell/panel/ImportDialogs.h"

#include "main/sources/PhotoSelection.h"

namespace qv {

std::optional<files::FileURL> ImportDialogRecorder::chooseFolder() {
    ++folderChoosers;
    if (folders.empty()) return std::nullopt;
    auto folder = folders.front();
    folders.pop_front();
    return folder;
}

void ImportDialogRecorder::pickPhotos(std::function<void(std::vector<files::FileURL>)> onPick) {
    onPick_ = std::move(onPick);
}

void ImportDialogRecorder::presentSelection(const std::vector<files::FileURL>& files,
                                            const std::set<files::FileURL>& selected,
                                            std::function<void(std::set<files::FileURL>)> apply) {
    ++sheets;
    sheetFiles = files;
    sheetSelected = PhotoSelection::initialSelection(files, selected);
    apply_ = std::move(apply);
}

bool ImportDialogRecorder::pick(std::vector<files::FileURL> picks) {
    if (!onPick_) return false;
    // The slot is emptied before the callback runs, so a callback that opens another picker does
    // not have it wiped afterwards.
    std::exchange(onPick_, nullptr)(std::move(picks));
    return true;
}

bool ImportDialogRecorder::confirm(const std::optional<std::set<files::FileURL>>& chosen) {
    if (!apply_) return false;
    const std::set<files::FileURL> set = chosen.value_or(sheetSelected);
    auto apply = std::exchange(apply_, nullptr);
    // Confirming an empty set still closes the sheet and returns true, but apply is not called.
    if (!set.empty()) apply(set);
    return true;
}

bool ImportDialogRecorder::cancel() {
    if (!apply_) return false;
    apply_ = nullptr;
    return true;
}

}  // namespace qv
