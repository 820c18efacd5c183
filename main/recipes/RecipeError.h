#pragma once

#include <exception>
#include <string>

namespace qv {

// A recipe that cannot be built. `message` is what a caller shows or logs, for example
// "Kyoto.qvl:12 invalid instruction fit 0.5 0.4 1" or "Incomplete recipe in Garden.qvl".
class RecipeError : public std::exception {
public:
    explicit RecipeError(std::string message) : message(std::move(message)) {}

    // The user-readable description is the message itself.
    const std::string& localizedDescription() const { return message; }
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
};

}  // namespace qv
