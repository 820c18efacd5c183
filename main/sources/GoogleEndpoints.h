#pragma once

#include <string>
#include <string_view>

namespace qv {

// The hosts that pasted links, folder pages and sign-in pages name: Google's own, whatever
// server a request is sent to.
inline constexpr std::string_view kDriveWebHost = "drive.google.com";
inline constexpr std::string_view kAccountsHost = "accounts.google.com";

// Where the Google sign-in and the Drive import send their requests: Google's published
// addresses (scheme and host, no trailing slash). Tests point each at a server of their own.
struct GoogleEndpoints {
    // The Drive web site: folder-view pages and public downloads.
    std::string driveWeb = "https://" + std::string(kDriveWebHost);
    // The Drive v3 files endpoint's host.
    std::string driveAPI = "https://www.googleapis.com";
    // The account sign-in host: the authorization page, and where a private folder's page sends
    // a visitor who is not signed in.
    std::string accounts = "https://" + std::string(kAccountsHost);
    // The OAuth 2.0 token endpoint's host.
    std::string oauth2 = "https://oauth2.googleapis.com";
};

}  // namespace qv
