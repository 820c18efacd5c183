#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "main/collection/CollectionStore.h"
#include "main/collection/Photo.h"
#include "main/shell/Reveal.h"
#include "main/shell/ShelfLayout.h"
#include "main/shell/Stage.h"

namespace qv {

// The controller's side of the playback timeline, kept to what the stage and the inputs decide so
// that the controller's frame callbacks stay one call each.

// The playback frame at t seconds: the Reduce Motion cross-fade, or the moving playback on its
// `layout` (none leaves the stage frame alone). True when the playback is over: the caller then
// stops its frame clock, switches to the desktop, presents the shelf without a landing and
// collects the page, in that order.
bool renderPlayback(Stage& stage, double t, bool crossfade, const Reveal& settled,
                    const std::optional<ShelfLayout>& layout);

// One frame of the drop of `photo` (nothing without one), t seconds in: its figure grows out of its
// print on its settled place. At 1.24 seconds the drop is over: the caller ends it, then opens the
// page titled `pageTitle` when there is one (none while a sheet or a page is open).
struct DropFrame {
    bool ended = false;
    std::optional<std::string> pageTitle;
};
DropFrame drawDrop(Stage& stage, const std::optional<Photo>& photo, const Reveal& settled, double t,
                   bool sheetOrPageOpen);
// The page title of a photo: its own title, a built-in keepsake's place, else its file name
// without the extension.
std::string photoTitle(const Photo& photo);

// Records the shelf's visible photos in the collection, outside the demo album. A failure is
// kept in `error` until a later collect succeeds; it is not shown here.
void collectPage(bool demo, const CollectionStore& collection, const std::vector<Photo>& visible,
                 std::exception_ptr& error);

// Whether the arrival hop can run now.
struct LandingCheck {
    bool pending = false;
    bool desktop = false;
    bool reduceMotion = false;
    bool pageOpen = false;
    bool panelVisible = false;
    bool miniaturised = false;
    bool grabbed = false;
    bool pinched = false;
    bool hasScreen = false;
    // The panel's frame can be seen on its screen.
    bool shelfVisible = false;
};
enum class Landing {
    // Nothing will hop: stop the visibility timer, keep the pending flag.
    stop,
    // Try again at the timer's next turn.
    wait,
    // Clear the pending flag, stop the timer and hop.
    hop,
};
Landing landing(const LandingCheck& check);

// The arrival hop: every figure of `ordered` (the shelf order) whose place `stays` doesn't keep
// still (pinned or holding a gift) jumps 12 points and lands again, under the key "arrival".
void hop(Stage& stage, const std::vector<Photo>& ordered,
         const std::function<bool(std::int64_t place)>& stays);

}  // namespace qv
