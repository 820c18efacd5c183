#pragma once

#include <optional>
#include <string>
#include <vector>

#include "main/shell/ShellPages.h"

namespace qv {

// Pages for tests and tools: opening one records it and counts as an open page until closed.
class PagesRecorder : public ShellPages {
public:
    bool isOpen() const override { return open > 0; }
    void closeAll() override { open = 0; }
    void closeToShelf() override { open = 0; }
    void openBook(const std::optional<std::string>& selecting) override;
    void showPhoto(const files::FileURL& photo, const std::string& title) override;
    void presentGift(const Postcard& postcard, bool preview) override;

    int open = 0;
    // "book", "book <entry>", "photo <path> <title>", "gift <from>" / "preview <from>".
    std::vector<std::string> shown;
};

}  // namespace qv
