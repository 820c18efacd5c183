#pragma once

#include <exception>
#include <string>
#include <utility>

namespace qv {

// The GLB reader's one error kind. Its description is the reason sentence, so an
// alert made from the error tells the user what is wrong with the file.
class GLBLoadError : public std::exception {
public:
    explicit GLBLoadError(std::string reason) : reason_(std::move(reason)) {}

    const std::string& reason() const noexcept { return reason_; }
    const char* what() const noexcept override { return reason_.c_str(); }

    friend bool operator==(const GLBLoadError& a, const GLBLoadError& b) {
        return a.reason_ == b.reason_;
    }

private:
    std::string reason_;
};

}  // namespace qv
