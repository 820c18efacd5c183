#include "main/sources/PhotoSourceError.h"

#include <array>
#include <string_view>

namespace qv {

namespace {

// What the user reads, one sentence (or prefix of a detail) per case. This is the import's one
// table of texts; where the original sentence sent the user to a desktop application that has
// no Linux version, it names what serves instead.
constexpr std::array<std::string_view, 7> kMessages{
    "Google sign-in failed: ",
    "Could not download from Google Drive: ",
    "Paste a Google Drive folder link (for example https://drive.google.com/drive/folders/...).",
    "This Google Drive folder is private. Sign in with Google to import its photos.",
    "Google sign-in is not configured in this build. Set the folder to Anyone with the link, "
    "open it from a folder that a Drive client syncs, or run ./scripts/setup-google-oauth.sh.",
    "Google sign-in was cancelled.",
    "No readable photos were found in that selection.",
};

}  // namespace

PhotoSourceError::PhotoSourceError(Case c, std::string detail)
    : case_(c),
      detail_(std::move(detail)),
      description_(std::string(kMessages[std::size_t(c)]) + detail_) {}

}  // namespace qv
