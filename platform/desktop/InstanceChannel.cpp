/*
 * Keeps one instance per user and lets a later start hand it its work. File names on the command
 * line become absolute paths, which forward() sends as an encoded request and the listening side
 * decodes, confirms with one byte and passes to its callback. The lock file decides who the
 * instance is, while the socket only carries messages, so a socket file is replaced only after the
 * lock has been tried.
 */
#include "platform/desktop/InstanceChannel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/desktop/Log.h"
#include "platform/files/ApplicationIdentifier.h"
#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Locations.h"

namespace qv::desktop {

namespace {

// A request names a few files: anything longer is not one of ours.
constexpr qint64 kMessageLimit = 1 << 20;
constexpr char kReceived = '\1';
// A connection that says nothing is dropped after this long.
constexpr int kConnectionTimeoutMs = 5000;

// The kernel supplies the peer's user id, so the client can't choose it. A failed query counts as
// another user.
bool peerIsThisUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) ==
               0 &&
           peer.uid == ::getuid();
}

}  // namespace

// Started in /home/u where a.png exists, {"qv", "--demo", "a.png"} returns {"/home/u/a.png"} and
// leaves {"qv", "--demo"}. A name that doesn't exist stays in the arguments. stat() follows links,
// so a link to a folder counts as a folder.
std::vector<std::string> takeFileArguments(std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        struct stat st {};
        if (i > 0 && !a.empty() && !a.starts_with("--") && ::stat(a.c_str(), &st) == 0 &&
            !S_ISDIR(st.st_mode)) {
            // The receiver may have another working directory, and decode() refuses relative
            // paths. Normalizing works on the text alone: "../b.png" in /home/u becomes
            // "/home/b.png".
            std::error_code error;
            const auto absolute = std::filesystem::absolute(a, error);
            files.push_back(error ? a : absolute.lexically_normal().string());
        } else {
            rest.push_back(a);
        }
    }
    arguments = std::move(rest);
    return files;
}

std::filesystem::path InstanceChannel::standardPath() {
    return files::privateRuntimeBase() / std::string(files::applicationIdentifier);
}

InstanceChannel::InstanceChannel(std::filesystem::path socketPath) : path_(std::move(socketPath)) {}

// The server goes before the lock: closing it removes the socket file, which must not happen once
// another start can hold the lock and have its own socket there. Closing the descriptor releases
// the lock; the lock file itself stays.
InstanceChannel::~InstanceChannel() {
    if (server_) server_->close();
    server_.reset();
    if (lock_ >= 0) ::close(lock_);
}

// Opening "/a" gives "open", NUL, "/a", NUL, NUL: nine bytes. Paths must not be empty, since an
// empty field ends the message. An open request without paths encodes, but decode() refuses it.
std::string InstanceChannel::encode(const InstanceRequest& request) {
    std::string bytes = request.kind == InstanceRequest::Kind::open ? "open" : "reopen";
    bytes += '\0';
    if (request.kind == InstanceRequest::Kind::open)
        for (const auto& path : request.paths) {
            bytes += path;
            bytes += '\0';
        }
    bytes += '\0';
    return bytes;
}

// Cuts fields off the front until it meets the empty one that ends the message; bytes after that
// are ignored. The first field must be "reopen" alone or "open" with at least one path.
std::optional<InstanceRequest> InstanceChannel::decode(std::string_view bytes) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t end = bytes.find('\0');
        if (end == std::string_view::npos) return std::nullopt;  // incomplete
        if (end == 0) break;
        fields.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    if (fields.empty()) return std::nullopt;
    if (fields[0] == "reopen" && fields.size() == 1) return InstanceRequest{};
    if (fields[0] != "open" || fields.size() < 2) return std::nullopt;
    InstanceRequest request{InstanceRequest::Kind::open, {}};
    for (std::size_t i = 1; i < fields.size(); ++i) {
        // front() is valid here because an empty field has already ended the loop above.
        if (fields[i].front() != '/') return std::nullopt;  // only absolute paths are sent
        request.paths.emplace_back(fields[i]);
    }
    return request;
}

bool InstanceChannel::listen(std::function<void(const InstanceRequest&)> onRequest) {
    try {
        if (!files::runtimeDirectory()) files::createPrivateFolders(path_.parent_path());
    } catch (const files::FileError& error) {
        qCWarning(qvDesktop, "the instance socket's folder %s could not be made: %s",
                  path_.parent_path().c_str(), error.what());
    }
    const std::string lockPath = path_.string() + ".lock";
    // A lock taken with flock() lives as long as a descriptor for the open file does, so O_CLOEXEC
    // keeps a started program from inheriting it and holding it after this process ends. With
    // O_NOFOLLOW a symbolic link under this name makes the open fail.
    lock_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        // Read errno before close() can change it. Only EWOULDBLOCK means that another instance
        // holds the lock; after any other failure this run goes on without one.
        const bool held = errno == EWOULDBLOCK;
        ::close(lock_);
        lock_ = -1;
        if (held) return false;
    }
    // The lock is ours (or there is no lock to be had): a socket left behind is a dead run's.
    const QString name = QString::fromStdString(path_.string());
    // A leftover socket file would make listen() fail because the address is taken.
    QLocalServer::removeServer(name);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        server_.reset();
        return true;
    }
    QLocalServer* server = server_.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, onRequest] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsThisUser(*socket)) {
                socket->abort();
                continue;
            }
            // The time runs from the connection and isn't extended by arriving bytes, so a
            // half-sent message is dropped too. With the socket as context, the timer does nothing
            // once the socket is deleted.
            QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] { socket->abort(); });
            // A message may arrive in several pieces; the buffer is shared by the calls of the
            // handler and is freed with the connection.
            auto buffer = std::make_shared<std::string>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, onRequest] {
                const QByteArray chunk = socket->readAll();
                buffer->append(chunk.constData(), std::size_t(chunk.size()));
                if (qint64(buffer->size()) > kMessageLimit) return socket->abort();
                // Two NULs in a row are the last field's end and the empty field. A leading NUL is
                // an empty first field: also complete, but decode() refuses it and the connection
                // is aborted.
                if (buffer->find(std::string_view("\0\0", 2)) == std::string::npos &&
                    !(buffer->size() >= 1 && buffer->front() == '\0'))
                    return;
                const auto request = decode(*buffer);
                if (!request) return socket->abort();
                // The confirmation is written before the callback runs, so it means "received",
                // not "done", and the sender needn't wait for files to open.
                socket->write(&kReceived, 1);
                socket->disconnectFromServer();
                onRequest(*request);
            });
        }
    });
    return true;
}

bool InstanceChannel::forward(const InstanceRequest& request,
                              std::chrono::milliseconds timeout) const {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    // Never negative, because Qt's wait functions take -1 as waiting without limit.
    const auto left = [&] {
        return int(std::max<std::int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                   .count()));
    };
    // The running instance takes its lock before it listens: a start in between finds no socket
    // yet and tries again.
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(QString::fromStdString(path_.string()));
        if (socket.waitForConnected(left())) break;
        if (left() == 0) return false;
        // A missing socket fails at once, so the pause keeps the loop from spinning; it shrinks
        // near the deadline so as not to sleep past it.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, left())));
    }
    const int ms = left();
    const std::string bytes = encode(request);
    socket.write(bytes.data(), qint64(bytes.size()));
    if (!socket.waitForBytesWritten(ms)) return false;
    if (!socket.waitForReadyRead(ms)) return false;
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kReceived;
}

}  // namespace qv::desktop
