#pragma once

#include "main/shell/panel/ImportDialogs.h"

namespace qv {

class PresentationPanel;

// The photo picker: Linux has no photo library, so it is a multi-select chooser of image files
// in the pictures folder, attached to the panel (native through the desktop portal where one is
// installed). Cancel reports an empty list.
class PhotoFilePicker {
public:
    static void present(PresentationPanel& panel,
                        std::function<void(std::vector<files::FileURL>)> onPick);
};

// The import choosers over the live panel.
class LiveImportDialogs : public ImportDialogs {
public:
    explicit LiveImportDialogs(PresentationPanel& panel) : panel_(panel) {}

    std::optional<files::FileURL> chooseFolder() override;
    void pickPhotos(std::function<void(std::vector<files::FileURL>)> onPick) override;
    void presentSelection(const std::vector<files::FileURL>& files,
                          const std::set<files::FileURL>& selected,
                          std::function<void(std::set<files::FileURL>)> apply) override;

private:
    PresentationPanel& panel_;
};

}  // namespace qv
