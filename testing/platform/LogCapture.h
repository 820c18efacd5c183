#pragma once

#include <QtGlobal>
#include <mutex>
#include <string>
#include <vector>

namespace qv::test {

// Holds the messages of one logging category, debug lines included, while it lives; the other
// categories go on to the handler before it. One capture at a time.
class LogCapture {
public:
    struct Message {
        QtMsgType type;
        std::string text;
    };

    explicit LogCapture(std::string category);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Message> messages() const;
    // Each message followed by a newline.
    std::string text() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    std::string category_;
    QtMessageHandler previous_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
};

}  // namespace qv::test
