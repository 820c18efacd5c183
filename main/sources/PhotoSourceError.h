#pragma once

#include <exception>
#include <string>

namespace qv {

// The one error of the import roads (photo library, Google Drive folders, Google sign-in).
// Every case carries the sentence the user is shown.
class PhotoSourceError : public std::exception {
public:
    enum class Case {
        oauthFailed,    // with a detail
        networkFailed,  // with a detail
        invalidDriveURL,
        privateFolderNeedsAuth,
        oauthNotConfigured,
        oauthCancelled,
        noReadablePhotos,
    };

    static PhotoSourceError oauthFailed(std::string detail) {
        return {Case::oauthFailed, std::move(detail)};
    }
    static PhotoSourceError networkFailed(std::string detail) {
        return {Case::networkFailed, std::move(detail)};
    }
    static PhotoSourceError invalidDriveURL() { return {Case::invalidDriveURL}; }
    static PhotoSourceError privateFolderNeedsAuth() { return {Case::privateFolderNeedsAuth}; }
    static PhotoSourceError oauthNotConfigured() { return {Case::oauthNotConfigured}; }
    static PhotoSourceError oauthCancelled() { return {Case::oauthCancelled}; }
    static PhotoSourceError noReadablePhotos() { return {Case::noReadablePhotos}; }

    Case kind() const { return case_; }
    // The detail of oauthFailed and networkFailed; empty for the other cases.
    const std::string& detail() const { return detail_; }
    // The sentence an alert shows; never empty.
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // Same case and, for the two with a detail, equal details.
    friend bool operator==(const PhotoSourceError& a, const PhotoSourceError& b) {
        return a.case_ == b.case_ && a.detail_ == b.detail_;
    }

private:
    PhotoSourceError(Case c, std::string detail = {});

    Case case_;
    std::string detail_;
    std::string description_;
};

}  // namespace qv
