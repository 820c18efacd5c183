#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/desktop/DesktopSystem.h"
#include "platform/geometry/Rect.h"

namespace qv {

using desktop::ActivationPolicy;
using desktop::AppIdentity;
using desktop::DesktopApp;
using desktop::DesktopEvent;
using desktop::DesktopSystem;
using desktop::RevealStore;

// Hides the other applications that have windows on the shelf's display while the shelf plays
// on the desktop, and shows them again: when asked, when the user turns to another application
// after having used this one, at quit, and after a crash at the next launch. Every hide is
// recorded in the store before it happens, so the next run shows exactly the applications a
// run that ended without restoring had hidden; when the record can't be stored nothing is
// hidden. Runs on the main thread; never throws.
class DesktopReveal {
public:
    // One hidden application as recorded: its identity and the windows its hide took away.
    struct HiddenApp {
        AppIdentity identity;
        std::vector<std::uint32_t> windows;

        void encode(json::ObjectWriter& out) const;
        static HiddenApp decode(const json::ObjectReader& in);
        friend bool operator==(const HiddenApp&, const HiddenApp&) = default;
    };
    // The stored record: {"owner", "apps"} as JSON bytes under the reveal's key.
    struct Record {
        AppIdentity owner;
        std::vector<HiddenApp> apps;

        void encode(json::ObjectWriter& out) const;
        static Record decode(const json::ObjectReader& in);
        friend bool operator==(const Record&, const Record&) = default;
    };

    static constexpr std::string_view keyPrefix = "DesktopReveal.";

    explicit DesktopReveal(DesktopSystem system);
    DesktopReveal(const DesktopReveal&) = delete;
    DesktopReveal& operator=(const DesktopReveal&) = delete;

    // Once, when launching has finished: shows what runs that ended without restoring had hidden,
    // then follows the window system's events for as long as the reveal lives.
    void start(std::function<void()> onChange);
    void handle(const DesktopEvent& event);
    // Hides the applications with windows on the screen's display.
    void reveal(const desktop::Screen& screen);
    void restore();
    // Whether a rectangle of the screen (toolkit coordinates) is covered by no other
    // application's ordinary window.
    bool isShelfVisible(const geo::Rect& rect, const desktop::Screen& screen) const;

    const std::vector<desktop::AppRef>& hidden() const { return hidden_; }
    bool armed() const { return armed_; }
    const std::string& key() const { return key_; }

    // The distinct owners, in list order, of the ordinary windows over a rectangle of root
    // coordinates, leaving out one process. A window needs layer 0, an owner, bounds that
    // overlap the rectangle with a positive width and height (touching an edge is not enough),
    // an alpha above 0 when it has one and the on-screen flag when it has one; anything missing
    // or of the wrong type skips it.
    static std::vector<std::int32_t> candidates(std::span<const desktop::WindowInfo> windows,
                                                const geo::Rect& display, std::int32_t excluding);

private:
    void hide(const std::vector<std::int32_t>& pids);
    // Whether the record was stored.
    bool save();
    void recover();
    bool isHiddenHere(const DesktopApp& app) const;

    DesktopSystem system_;
    std::string key_;
    std::vector<desktop::AppRef> hidden_;
    bool armed_ = false;
    std::function<void()> onChange_ = [] {};
    desktop::Subscription subscription_;
};

}  // namespace qv
