#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "main/collection/Photo.h"
#include "main/shell/stage/Reveal.h"
#include "main/shell/stage/ShelfLayout.h"
#include "main/shell/stage/Stage.h"

namespace qv {

// What the controller's frame callbacks do to the stage: a playback frame, a drop frame and the
// arrival hop, each a function of the time and the values passed in.

// The playback frame at t seconds: the Reduce Motion cross-fade, or the moving playback on its
// `layout` (none leaves the stage frame alone). True when the playback is over: the caller then
// stops its frame clock, switches to the desktop, presents the shelf without a landing and
// collects the page, in that order.
bool renderPlayback(Stage& stage, double t, bool crossfade, const Reveal& settled,
                    const std::optional<ShelfLayout>& layout);

// One frame of the drop of `photo` t seconds in, up to its end at 1.24 seconds: its figure grows
// out of its print on its settled place. Ending the drop and opening the photo's page are the
// controller's.
void drawDrop(Stage& stage, const Photo& photo, const Reveal& settled, double t);

// The arrival hop: every figure of `ordered` (the shelf order) whose place `stays` doesn't keep
// still (pinned or holding a gift) jumps 12 points and lands again, under the key "arrival".
void hop(Stage& stage, const std::vector<Photo>& ordered,
         const std::function<bool(std::int64_t place)>& stays);

}  // namespace qv
