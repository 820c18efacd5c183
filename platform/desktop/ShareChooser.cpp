/*
 * Puts up a two-entry menu at a widget and turns the pick into a started program or a file manager
 * request, then reports the outcome through the callback. The menu runs its own event loop, so
 * choose returns only after the callback has run. ViewRef stands apart from this and wraps a
 * guarded widget pointer in a type-erased shared pointer.
 */
#include "platform/desktop/ShareChooser.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMenu>
#include <QPointer>
#include <QUrl>

#include "platform/launcher/Spawn.h"

namespace qv::desktop {

namespace {

// The menu's texts.
constexpr const char* kEmail = "Email…";
constexpr const char* kShowInFiles = "Show in Files";

bool showInFileManager(const std::filesystem::path& file) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems");
        call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString()}
             << QString();
        // An error reply, or none within 5000 ms, falls through to xdg-open, which gets only the
        // folder: for /a/b.png it opens /a.
        if (bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage) return true;
    }
    return launcher::spawnDetached({"xdg-open", file.parent_path().string()});
}

class MenuShareChooser : public ShareChooser {
public:
    void choose(QWidget& anchor, const std::filesystem::path& file,
                std::function<void(ShareOutcome)> done) override {
        QMenu menu(&anchor);
        QAction* email = menu.addAction(QString::fromUtf8(kEmail));
        QAction* show = menu.addAction(QString::fromUtf8(kShowInFiles));
        const QAction* chosen = menu.exec(anchor.mapToGlobal(QPoint(0, anchor.height())));
        bool started = false;
        // A menu closed without a choice gives null, which matches neither action.
        if (chosen == email)
            started = launcher::spawnDetached({"xdg-email", "--attach", file.string()});
        else if (chosen == show)
            started = showInFileManager(file);
        else
            return done(ShareOutcome::dismissed);
        done(started ? ShareOutcome::launched : ShareOutcome::failed);
    }
};

}  // namespace

ViewRef::ViewRef(QWidget* view) : pointer_(std::make_shared<const QPointer<QWidget>>(view)) {}

QWidget* ViewRef::get() const {
    // The cast must name the exact type the constructor stored, since the void pointer no longer
    // carries it.
    return pointer_ ? static_cast<const QPointer<QWidget>*>(pointer_.get())->data() : nullptr;
}

std::shared_ptr<ShareChooser> menuShareChooser() {
    return std::make_shared<MenuShareChooser>();
}

}  // namespace qv::desktop
