/*
 * Fixes the sentences that users read for each kind of import error, and the rules by which two
 * errors are equal. Other tests rely on that equality when they compare a caught error with an
 * expected one.
 */
#include <gtest/gtest.h>

#include <string>

#include "main/sources/PhotoSourceError.h"

namespace qv {
namespace {

TEST(PhotoSourceError, SaysItsOwnSentence) {
    struct Case {
        PhotoSourceError error;
        std::string message;
    };
    // The kinds built from a detail append it to a fixed opening, and an empty detail leaves that
    // opening with its trailing blank. The others have one fixed sentence.
    const Case cases[] = {
        {PhotoSourceError::oauthFailed("Token exchange failed."),
         "Google sign-in failed: Token exchange failed."},
        {PhotoSourceError::oauthFailed(""), "Google sign-in failed: "},
        {PhotoSourceError::networkFailed("HTTP 500."),
         "Could not download from Google Drive: HTTP 500."},
        {PhotoSourceError::invalidDriveURL(),
         "Paste a Google Drive folder link (for example "
         "https://drive.google.com/drive/folders/...)."},
        {PhotoSourceError::privateFolderNeedsAuth(),
         "This Google Drive folder is private. Sign in with Google to import its photos."},
        {PhotoSourceError::oauthNotConfigured(),
         "Google sign-in is not configured in this build. Set the folder to Anyone with the "
         "link, open it from a folder that a Drive client syncs, or run "
         "./scripts/setup-google-oauth.sh."},
        {PhotoSourceError::oauthCancelled(), "Google sign-in was cancelled."},
        {PhotoSourceError::noReadablePhotos(), "No readable photos were found in that selection."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.errorDescription(), c.message);
        // Code that catches only std::exception sees what(), so it must give the same sentence as
        // errorDescription().
        EXPECT_EQ(std::string(c.error.what()), c.message);
    }
}

TEST(PhotoSourceError, IsEqualByCaseAndDetail) {
    EXPECT_EQ(PhotoSourceError::oauthFailed("x"), PhotoSourceError::oauthFailed("x"));
    EXPECT_NE(PhotoSourceError::oauthFailed("x"), PhotoSourceError::oauthFailed("y"));
    // The detail is the same here, so the kind alone has to make the difference.
    EXPECT_NE(PhotoSourceError::oauthFailed("x"), PhotoSourceError::networkFailed("x"));
    EXPECT_EQ(PhotoSourceError::oauthCancelled(), PhotoSourceError::oauthCancelled());
    EXPECT_NE(PhotoSourceError::oauthCancelled(), PhotoSourceError::noReadablePhotos());
    try {
        throw PhotoSourceError::privateFolderNeedsAuth();
    } catch (const std::exception& e) {
        // Thrown by value and caught through the base class, the error must keep its dynamic type;
        // the cast gives null otherwise, and the ASSERT stops before that pointer is used.
        const auto* source = dynamic_cast<const PhotoSourceError*>(&e);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->kind(), PhotoSourceError::Case::privateFolderNeedsAuth);
    }
}

}  // namespace
}  // namespace qv
