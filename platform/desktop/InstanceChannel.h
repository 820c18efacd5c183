#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLocalServer;

namespace qv::desktop {

// What a second start asks of the running instance: open files (absolute paths), or come to
// the front.
struct InstanceRequest {
    enum class Kind { open, reopen };
    Kind kind = Kind::reopen;
    std::vector<std::string> paths;

    friend bool operator==(const InstanceRequest&, const InstanceRequest&) = default;
};

// The arguments after the program (arguments[0]) that name existing files other than folders,
// taken out of `arguments` and returned as absolute paths in their order. Options ("--…") stay,
// so what remains is read for "--album" and "--demo".
std::vector<std::string> takeFileArguments(std::vector<std::string>& arguments);

// The one running instance: a local socket that only this user can reach, with a lock file
// beside it that the listening instance holds, so a socket left by a crash is replaced and two
// starts at once never both listen.
class InstanceChannel {
public:
    // "org.quorvel.Quorvel" in $XDG_RUNTIME_DIR (else in the cache's "Quorvel" folder).
    static std::filesystem::path standardPath();

    explicit InstanceChannel(std::filesystem::path socketPath = standardPath());
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Becomes the running instance and hands every request to `onRequest` on this thread's event
    // loop. False when another instance already holds the channel. A socket that can't be made
    // leaves this run the instance, only unreachable.
    bool listen(std::function<void(const InstanceRequest&)> onRequest);

    // Hands the request to the running instance: true once it confirmed receipt.
    bool forward(const InstanceRequest& request,
                 std::chrono::milliseconds timeout = std::chrono::seconds(3)) const;

    // The wire form: the kind, each path, an empty field, every field NUL-terminated.
    static std::string encode(const InstanceRequest& request);
    // A complete message, or nothing while more is needed or when it is not one.
    static std::optional<InstanceRequest> decode(std::string_view bytes);

private:
    std::filesystem::path path_;
    int lock_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace qv::desktop
