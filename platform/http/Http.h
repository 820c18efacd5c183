#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Blocking HTTP requests. A client is called off the main thread and ends a request when the
// caller's stop token is triggered.
namespace qv::http {

struct Header {
    std::string name;
    std::string value;
};

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<Header> headers;
    std::string body;
    // Inactivity: the connection must be made, and some byte must arrive, within this time.
    std::chrono::seconds timeout{60};
    // A larger body is refused (Response::tooLarge) rather than held: by its Content-Length before
    // any of it is read, else as soon as the bytes received pass the cap.
    std::optional<std::uint64_t> maxBodyBytes;
};

struct Response {
    int status = 0;
    // The address that answered, after redirects.
    std::string url;
    // The Content-Type's type and subtype, lower-cased, without parameters; empty when none.
    std::string mimeType;
    std::string body;
    // The body passed Request::maxBodyBytes: the transfer was ended and `body` is empty.
    bool tooLarge = false;

    bool succeeded() const { return status >= 200 && status <= 299; }
};

// A transfer that failed (no connection, time-out, refused redirect). The text is the transport's
// and never holds a header or a body.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The caller's stop token ended the transfer.
class Cancelled : public Error {
public:
    Cancelled() : Error("The request was cancelled.") {}
};

class Client {
public:
    virtual ~Client() = default;
    // Sends one request and waits for the whole answer; redirects are followed. Any status is a
    // Response; a failed transfer throws Error, a stop throws Cancelled.
    virtual Response send(const Request& request, std::stop_token stop) = 0;
};

// Percent-encoding of everything but the RFC 3986 unreserved characters (letters, digits,
// "-", ".", "_", "~"), so "+", "&" and "=" survive a query or a form body.
std::string escape(std::string_view text);
// name=value pairs, each side escaped, joined by "&": a query or an
// application/x-www-form-urlencoded body.
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);

// The parts of an absolute URL, read strictly (RFC 3986): a scheme, "//" and an authority, the
// path, query and fragment as written (still percent-encoded). Nothing for text with characters
// outside the URL set, a bad escape or a bad port.
struct URLParts {
    std::string scheme;  // lower-cased
    std::string host;    // lower-cased; empty when the URL has no authority
    std::optional<std::uint16_t> port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};
std::optional<URLParts> parseURL(std::string_view text);
// The same rules for a request target: an absolute path with an optional query ("/a?b=c").
std::optional<URLParts> parseRequestTarget(std::string_view target);

// "%41" -> "A". Nothing for a bad escape. "+" stays "+".
std::optional<std::string> percentDecode(std::string_view text);

// A query's items in order, names and values percent-decoded; an item without "=" has no
// value. Items whose escapes are bad are left out.
struct QueryItem {
    std::string name;
    std::optional<std::string> value;
};
std::vector<QueryItem> queryItems(std::string_view query);

}  // namespace qv::http
