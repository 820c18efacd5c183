/*
 * Sends one blocking HTTP request per call over libcurl and gathers the answer into a Response.
 * Each send builds its own easy handle, points the callbacks at a Transfer on its stack and drives
 * it through a multi handle; receive feeds the capped BodyBuffer and progress watches the stop
 * token. Both can end a transfer by their return value, and send then tells a cancel, a body over
 * the cap and a real failure apart. Concurrent sends on one client meet in its Share, whose
 * mutexes guard the cached host names and TLS sessions.
 */
#include "platform/http/CurlClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

#include "platform/http/BodyBuffer.h"

namespace qv::http {

namespace {

// If the start fails, the exception leaves the flag unset, so the next client tries again.
void initializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw Error("The network library could not be started.");
    });
}

struct EasyCleanup {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct MultiCleanup {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;
using Multi = std::unique_ptr<CURLM, MultiCleanup>;

// A header list that frees itself.
class HeaderList {
public:
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(list_); }

    void add(const std::string& line) {
        // On failure the append returns null and leaves the old list intact; list_ still holds it,
        // so the destructor frees it.
        curl_slist* appended = curl_slist_append(list_, line.c_str());
        if (!appended) throw std::bad_alloc();
        list_ = appended;
    }
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

// What one transfer's callbacks share.
struct Transfer {
    CURL* easy = nullptr;
    BodyBuffer body;
    bool lengthChecked = false;
    std::stop_token stop;
};

size_t receive(char* data, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    // The answer's headers are complete once its body begins (bodies of followed redirects never
    // reach here), so its Content-Length can be weighed before any of the body is kept.
    if (!transfer.lengthChecked) {
        transfer.lengthChecked = true;
        // Without a Content-Length the value is negative and this check is skipped; append then
        // enforces the cap as the bytes arrive.
        curl_off_t length = -1;
        if (curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
                CURLE_OK &&
            length >= 0 && !transfer.body.announce(std::uint64_t(length)))
            return 0;
    }
    // A count other than the one offered makes libcurl fail the transfer with CURLE_WRITE_ERROR,
    // which send expects when the body is too large.
    return transfer.body.append({data, size * count}) ? size * count : 0;
}

// A nonzero result ends the transfer with CURLE_ABORTED_BY_CALLBACK.
int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(context)->stop.stop_requested() ? 1 : 0;
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// "Text/HTML; charset=UTF-8" -> "text/html".
std::string mimeTypeOf(const char* contentType) {
    if (!contentType) return {};
    std::string_view type(contentType);
    type = type.substr(0, type.find(';'));
    // The casts matter: isspace is undefined for a negative char, which a byte above 127 can be.
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.front())))
        type.remove_prefix(1);
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back())))
        type.remove_suffix(1);
    std::string out(type);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

void check(CURLcode code) {
    if (code != CURLE_OK) throw Error(curl_easy_strerror(code));
}

}  // namespace

// Host names and TLS sessions, shared by every transfer of one client.
struct CurlClient::Share {
    CURLSH* handle = nullptr;
    // One mutex for each kind of shared data, indexed by the curl_lock_data value the callbacks
    // receive.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    Share() {
        handle = curl_share_init();
        if (!handle) throw std::bad_alloc();
        // The options are passed as variadic arguments, so the unary plus turns each lambda into
        // the plain function pointer libcurl reads back. The access kind is ignored: readers lock
        // each other out too.
        curl_share_setopt(
            handle, CURLSHOPT_LOCKFUNC,
            +[](CURL*, curl_lock_data data, curl_lock_access, void* self) {
                static_cast<Share*>(self)->locks[data].lock();
            });
        curl_share_setopt(
            handle, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* self) {
                static_cast<Share*>(self)->locks[data].unlock();
            });
        // libcurl keeps this address for the callbacks, so a Share must not move; the client holds
        // it by unique_ptr.
        curl_share_setopt(handle, CURLSHOPT_USERDATA, this);
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    // The cleanup itself calls the lock functions, and locks still exists while this body runs. No
    // easy handle may be using the share by then.
    ~Share() { curl_share_cleanup(handle); }
};

CurlClient::CurlClient() : CurlClient(Options{}) {}

CurlClient::CurlClient(Options options) : options_(options) {
    // Must come before the Share, because libcurl has to be started before its other functions are
    // used.
    initializeOnce();
    share_ = std::make_unique<Share>();
}

CurlClient::~CurlClient() = default;

CurlClient& CurlClient::shared() {
    static CurlClient client;
    return client;
}

Response CurlClient::send(const Request& request, std::stop_token stop) {
    if (stop.stop_requested()) throw Cancelled();
    Easy easy(curl_easy_init());
    Multi multi(curl_multi_init());
    if (!easy || !multi) throw std::bad_alloc();
    CURL* e = easy.get();
    Transfer transfer{.easy = e, .body = BodyBuffer(request.maxBodyBytes), .stop = stop};
    char errors[CURL_ERROR_SIZE] = {};

    HeaderList headers;
    for (const Header& header : request.headers) {
        // A line break would smuggle in headers of its own.
        if (hasLineBreak(header.name) || hasLineBreak(header.value))
            throw Error("A request header holds a line break.");
        headers.add(header.name + ": " + header.value);
    }
    // The body goes at once instead of after a "100 Continue".
    if (request.method == "POST") headers.add("Expect:");

    const char* protocols = options_.allowPlainHTTP ? "http,https" : "https";
    // At least 1, since libcurl reads 0 as its default connection limit and as no low-speed check
    // at all.
    const long seconds = std::max<long>(1, long(request.timeout.count()));
    check(curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()));
    check(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols));
    check(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols));
    check(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
    check(curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L));
    check(curl_easy_setopt(e, CURLOPT_UNRESTRICTED_AUTH, 0L));
    check(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, seconds));
    // Together these end a transfer that stays below 1 byte per second for the whole period. A
    // slow one that keeps moving has no total limit.
    check(curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L));
    check(curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds));
    // Keeps libcurl from using signals for time-outs, which don't work with several threads
    // sending at once.
    check(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    check(curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""));
    check(curl_easy_setopt(e, CURLOPT_SHARE, share_->handle));
    check(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errors));
    check(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, receive));
    check(curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer));
    // Progress calls are off by default. The loop below never looks at the stop token itself, so
    // without them a stop would not end the transfer.
    check(curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L));
    check(curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, progress));
    check(curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer));
    // libcurl doesn't copy the list, so headers must live until the transfer is over.
    check(curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get()));
    if (request.method == "POST") {
        // The size goes first: COPYPOSTFIELDS then copies that many bytes, where it would
        // otherwise stop at the first zero byte in the body.
        check(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size())));
        check(curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str()));
    } else if (request.method != "GET") {
        check(curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str()));
    }

    // The transfer runs here on a multi handle so that a stop wakes its wait at once; the
    // progress callback then ends it.
    if (curl_multi_add_handle(multi.get(), e) != CURLM_OK) throw std::bad_alloc();
    CURLcode result = CURLE_OK;
    {
        // Leaving this block waits for a wake call still running on another thread, so none can
        // touch the multi handle once it is cleaned up. If the stop came before this line, the
        // callback runs at once and the first poll returns early.
        const std::stop_callback wake(stop, [&] { curl_multi_wakeup(multi.get()); });
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
            if (running && curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK)
                break;
        }
        int left = 0;
        // Stands if the loop broke off before a DONE message came, so an unfinished transfer
        // counts as a failure.
        result = CURLE_FAILED_INIT;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
            if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    curl_multi_remove_handle(multi.get(), e);

    // Checked first, so a stop wins even over a transfer that completed.
    if (stop.stop_requested() || result == CURLE_ABORTED_BY_CALLBACK) throw Cancelled();
    // A write error with the body over the cap is receive's own doing and still gives a Response,
    // with its status and address but no body.
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && transfer.body.tooLarge()))
        throw Error(errors[0] ? errors : curl_easy_strerror(result));

    Response response;
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    char* url = nullptr;
    // This string and the content type belong to the easy handle, so both are copied before send
    // returns.
    if (curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) response.url = url;
    char* contentType = nullptr;
    curl_easy_getinfo(e, CURLINFO_CONTENT_TYPE, &contentType);
    response.mimeType = mimeTypeOf(contentType);
    response.tooLarge = transfer.body.tooLarge();
    response.body = transfer.body.take();
    return response;
}

}  // namespace qv::http
