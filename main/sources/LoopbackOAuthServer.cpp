/*
 * Hands the request line of one browser redirect from the listener's thread to the thread waiting
 * for it. start() opens the listener, whose callback is handle(); a line with the expected state
 * is stored under mutex_ and wakes waitForCallback(). parseCallbackRequest() later reads that line
 * with the same callbackItems() and turns it into a code or an error. Neither line_ nor stopped_
 * is ever reset, so one object serves one sign-in.
 */
#include "main/sources/LoopbackOAuthServer.h"

#include <QByteArrayView>
#include <map>
#include <optional>
#include <vector>

#include "main/sources/GoogleDriveAuth.h"
#include "main/sources/PhotoSourceError.h"
#include "platform/http/Http.h"

namespace qv {

namespace {

// Neutral: the same page answers a granted and a refused redirect.
constexpr std::string_view kPage =
    "<!doctype html><meta charset=utf-8><title>Quorvel</title><body style='font:16px "
    "sans-serif;max-width:460px;margin:64px auto;text-align:center;color:#1d3b34'><h2>Quorvel</"
    "h2><p>You can close this tab and return to Quorvel.</p></body>";
constexpr std::string_view kRefusalPage =
    "<!doctype html><meta charset=utf-8><title>Quorvel</title><body style='font:16px "
    "sans-serif;max-width:460px;margin:64px auto;text-align:center;color:#1d3b34'><h2>Quorvel</"
    "h2><p>This address is not the sign-in Quorvel is waiting for.</p></body>";

// Content-Length counts the body's bytes, not its characters, so it also holds for UTF-8 text
// beyond ASCII.
std::string page(std::string_view status, std::string_view body) {
    return "HTTP/1.1 " + std::string(status) +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

// The query of a GET of "/callback", a repeated name keeping its first value; nothing for any
// other request line.
std::optional<std::map<std::string, std::string>> callbackItems(std::string_view line) {
    std::vector<std::string_view> pieces;
    for (std::size_t i = 0; i < line.size();) {
        // After the last piece find_first_of gives npos; min turns that into the line's length, as
        // npos + 1 would wrap to 0 and restart the loop.
        const std::size_t end = std::min(line.find_first_of(" \t", i), line.size());
        if (end > i) pieces.push_back(line.substr(i, end - i));
        i = end + 1;
    }
    if (pieces.size() < 2 || pieces[0] != "GET") return std::nullopt;
    const auto target = http::parseRequestTarget(pieces[1]);
    if (!target) return std::nullopt;
    // Decoded before the comparison, so "/%63allback" counts as "/callback" too.
    const auto path = http::percentDecode(target->path);
    if (!path || *path != "/callback") return std::nullopt;
    std::map<std::string, std::string> items;
    // try_emplace leaves an existing entry alone, which is what lets the first value win. An item
    // without a value is skipped and does not occupy its name.
    for (auto& item : http::queryItems(target->query.value_or("")))
        if (item.value) items.try_emplace(std::move(item.name), std::move(*item.value));
    return items;
}

// Any local program may send the redirect, so what it reports is shown only as printable ASCII
// (the alphabet of OAuth error codes), and briefly.
std::string shownError(std::string_view value) {
    std::string out;
    for (const char c : value) {
        if (c >= 0x20 && c <= 0x7E) out += c;
        // Measures the output, so dropped characters do not use up the 100.
        if (out.size() == 100) break;
    }
    return out;
}

}  // namespace

LoopbackOAuthServer::LoopbackOAuthServer(std::string expectedState)
    : expectedState_(std::move(expectedState)) {}

// The listener's callback holds `this`, so its thread has to end while the members still exist.
LoopbackOAuthServer::~LoopbackOAuthServer() {
    stop();
}

const std::string& LoopbackOAuthServer::answer() {
    static const std::string text = page("200 OK", kPage);
    return text;
}

const std::string& LoopbackOAuthServer::refusal() {
    static const std::string text = page("400 Bad Request", kRefusalPage);
    return text;
}

std::uint16_t LoopbackOAuthServer::start() {
    // handle() does not touch listener_, so a request arriving before the swap below is answered
    // like any other.
    auto listener = std::make_unique<net::LoopbackListener>(
        [this](std::string_view received) { return handle(received); });
    const std::uint16_t port = listener->port();
    {
        const std::scoped_lock lock(mutex_);
        std::swap(listener_, listener);
    }
    // A listener started before ends here, outside the lock its thread may be waiting for.
    listener.reset();
    return port;
}

std::string LoopbackOAuthServer::handle(std::string_view received) {
    // Only a whole request line is read: one cut short could carry a part of the code.
    const std::size_t end = received.find("\r\n");
    // The UTF-8 test covers everything received, not only the first line.
    if (end == std::string_view::npos || !QByteArrayView(received).isValidUtf8()) return answer();
    const std::string_view line = received.substr(0, end);
    const auto items = callbackItems(line);
    if (!items) return answer();
    const auto state = items->find("state");
    // Only the state is checked here. A redirect with "error=access_denied" and the right state is
    // kept as well, so a refusal ends the wait at once instead of running into the time-out.
    if (state == items->end() || state->second != expectedState_) return refusal();
    {
        const std::scoped_lock lock(mutex_);
        line_ = std::string(line);
    }
    arrived_.notify_all();
    return answer();
}

std::string LoopbackOAuthServer::waitForCallback(std::chrono::milliseconds timeout,
                                                 std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // Checks the condition before sleeping, so a line that came earlier is not missed. The result
    // is read from line_ and not from the return value: a line that is there wins over a time-out
    // or stop at the same moment.
    arrived_.wait_for(lock, stop, timeout, [&] { return line_ || stopped_; });
    if (line_) return *line_;
    throw PhotoSourceError::oauthCancelled();
}

void LoopbackOAuthServer::stop() {
    // Moved out under the lock, so a second call, such as the destructor's after an explicit
    // stop(), finds no listener and has nothing to join.
    std::unique_ptr<net::LoopbackListener> listener;
    {
        const std::scoped_lock lock(mutex_);
        stopped_ = true;
        listener = std::move(listener_);
    }
    arrived_.notify_all();
    // Joined outside the lock: the listener's thread may be inside handle().
    listener.reset();
}

std::string GoogleDriveAuth::parseCallbackRequest(std::string_view line,
                                                  std::string_view expectedState) {
    const auto items = callbackItems(line);
    if (!items) throw PhotoSourceError::oauthFailed("Invalid OAuth callback.");
    // The pointers lead into `items` and hold until this function returns; null means the name is
    // absent.
    const auto value = [&](const char* name) -> const std::string* {
        const auto found = items->find(name);
        return found == items->end() ? nullptr : &found->second;
    };
    const std::string* state = value("state");
    const bool stateMatches = state && *state == expectedState;
    // An error goes before a code when both are present. With a wrong state it is ignored, and the
    // check below reports the failed state instead.
    if (const std::string* error = value("error"); error && stateMatches) {
        if (*error == "access_denied") throw PhotoSourceError::oauthCancelled();
        throw PhotoSourceError::oauthFailed(shownError(*error));
    }
    const std::string* code = value("code");
    if (!stateMatches || !code || code->empty())
        throw PhotoSourceError::oauthFailed("OAuth state verification failed.");
    return *code;
}

}  // namespace qv
