#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "platform/files/FileURL.h"

namespace qv {

// The choosers the import commands open on the panel: the folder chooser (application-modal),
// the photo picker and the selection sheet (both sheets on the panel, so the panel reports a
// sheet while they are open). The live ones are `LiveImportDialogs`; tests script
// `ImportDialogRecorder`.
class ImportDialogs {
public:
    virtual ~ImportDialogs() = default;

    // "Choose Folder": a folder, or none when cancelled.
    virtual std::optional<files::FileURL> chooseFolder() = 0;
    // The photo picker; `onPick` is always called, with an empty list when cancelled.
    virtual void pickPhotos(std::function<void(std::vector<files::FileURL>)> onPick) = 0;
    // The selection sheet with `selected` (matched by canonical path) checked; `apply` gets the
    // confirmed set, never an empty one, and is not called on cancel.
    virtual void presentSelection(const std::vector<files::FileURL>& files,
                                  const std::set<files::FileURL>& selected,
                                  std::function<void(std::set<files::FileURL>)> apply) = 0;
};

// Scripted choosers: the folder answers come from `folders`; the picker and the sheet wait open
// until the test answers them.
class ImportDialogRecorder : public ImportDialogs {
public:
    std::optional<files::FileURL> chooseFolder() override;
    void pickPhotos(std::function<void(std::vector<files::FileURL>)> onPick) override;
    void presentSelection(const std::vector<files::FileURL>& files,
                          const std::set<files::FileURL>& selected,
                          std::function<void(std::set<files::FileURL>)> apply) override;

    // Ends the open picker with these picks (none: cancelled); false when none is open.
    bool pick(std::vector<files::FileURL> picks = {});
    // Confirms the open sheet with its checked set, or with `chosen`; false when none is open.
    bool confirm(const std::optional<std::set<files::FileURL>>& chosen = std::nullopt);
    // Cancels the open sheet.
    bool cancel();
    bool sheetOpen() const { return bool(apply_) || bool(onPick_); }

    std::deque<std::optional<files::FileURL>> folders;
    int folderChoosers = 0;
    // The last sheet's files and checked set.
    std::vector<files::FileURL> sheetFiles;
    std::set<files::FileURL> sheetSelected;
    int sheets = 0;

private:
    std::function<void(std::vector<files::FileURL>)> onPick_;
    std::function<void(std::set<files::FileURL>)> apply_;
};

}  // namespace qv
