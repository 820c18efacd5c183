#pragma once

#include "main/shell/panel/Dialogs.h"

class QDialog;
class QWidget;

namespace qv {

class PresentationPanel;

// The alerts over the live panel: a message, its informative text, an optional one-line text
// field and the buttons, the first the default (rightmost, Return) and a "Cancel" button taking
// Escape. Every text is plain: file names and server details never render as markup. A sheet
// takes the panel's one sheet slot until it is answered.
class LiveDialogs : public Dialogs {
public:
    explicit LiveDialogs(PresentationPanel& panel) : panel_(panel) {}

    void sheet(const Alert& alert, Completion done = {}) override;
    AlertResponse runModal(const Alert& alert) override;
    std::optional<files::FileURL> chooseGiftFile() override;
    void saveGiftFile(const std::string& message,
                      std::function<void(std::optional<files::FileURL>)> done) override;

    // The dialog of an alert, unopened; its result is the index of the button chosen.
    static QDialog* make(const Alert& alert, QWidget* parent);
    // The response of a finished dialog made by make().
    static AlertResponse response(const QDialog& dialog, int result);

private:
    PresentationPanel& panel_;
};

}  // namespace qv
