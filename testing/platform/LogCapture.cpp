/*
 * Diverts one Qt logging category into a list by installing a message handler for the object's
 * lifetime. Qt takes a plain function pointer, so the static handler finds its object through a
 * global atomic pointer.
 */
#include "testing/platform/LogCapture.h"

#include <QLoggingCategory>
#include <QString>
#include <atomic>

namespace qv::test {

namespace {

// Messages may come from worker threads.
std::atomic<LogCapture*> active{nullptr};

}  // namespace

LogCapture::LogCapture(std::string category) : category_(std::move(category)) {
    // Set before the handler is installed, so the first message already finds the capture.
    active = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
    QLoggingCategory::setFilterRules(QString::fromStdString(category_ + ".debug=true"));
}

LogCapture::~LogCapture() {
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous_);
    active = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    LogCapture* capture = active;
    // The category may be null, so it is tested before the text comparison.
    if (capture && context.category && capture->category_ == context.category) {
        const std::scoped_lock lock(capture->mutex_);
        capture->messages_.push_back({type, message.toStdString()});
        return;
    }
    // Reached for other categories only; captured messages have returned above.
    if (capture && capture->previous_) capture->previous_(type, context, message);
}

std::vector<LogCapture::Message> LogCapture::messages() const {
    const std::scoped_lock lock(mutex_);
    return messages_;
}

std::string LogCapture::text() const {
    std::string all;
    // messages() locks and returns a copy; holding the mutex here as well would deadlock.
    for (const Message& m : messages()) all += m.text + "\n";
    return all;
}

}  // namespace qv::test
