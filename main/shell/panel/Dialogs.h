#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/FileURL.h"
#include "platform/geometry/Point.h"

namespace qv {

// An alert as the controller asks for it; the live dialogs draw it, `DialogRecorder` keeps it.
struct Alert {
    // A text field below the texts, e.g. a shelf's name.
    struct TextField {
        std::string text;
        std::string accessibilityLabel;
        geo::Size size{272, 24};
        // Grey example text shown while the field is empty.
        std::string placeholder;
        friend bool operator==(const TextField&, const TextField&) = default;
    };

    std::string message;
    std::string informative;
    // In order; the first is the default. Empty: one "OK".
    std::vector<std::string> buttons;
    std::optional<TextField> field;

    // The alert of an error: its sentence, and the suggestion of a file error.
    static Alert of(const std::exception& error);
    static Alert of(std::exception_ptr error);

    friend bool operator==(const Alert&, const Alert&) = default;
};

// What the user answered: the button by its index, and the text field's text.
struct AlertResponse {
    std::size_t button = 0;
    std::string text;
    friend bool operator==(const AlertResponse&, const AlertResponse&) = default;
};

// Alerts over the panel. A sheet is window-modal: it returns at once and its completion runs
// later on the main thread, never once the panel is gone (a completion that reaches back holds a
// QPointer). A modal alert blocks the application until it is answered.
class Dialogs {
public:
    using Completion = std::function<void(const AlertResponse&)>;

    virtual ~Dialogs() = default;
    virtual void sheet(const Alert& alert, Completion done = {}) = 0;
    virtual AlertResponse runModal(const Alert& alert) = 0;

    // The gift file panels, both limited to ".quorvel" files: the open panel "Open Gift",
    // application-modal (none when cancelled), and the save panel proposing "Postcard.quorvel"
    // with `message`, a sheet whose completion gets the chosen file or none.
    virtual std::optional<files::FileURL> chooseGiftFile() { return std::nullopt; }
    virtual void saveGiftFile(const std::string& message,
                              std::function<void(std::optional<files::FileURL>)> done) {
        (void)message;
        if (done) done(std::nullopt);
    }
};

}  // namespace qv
