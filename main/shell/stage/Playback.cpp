/*
 * Writes one moment of an animation straight into the stage's layers and figures. Playback and
 * drop frames are computed from the time passed in and no clock is kept here, while the hop is
 * handed to the models' animator to run by itself.
 */
#include "main/shell/stage/Playback.h"

namespace qv {

namespace {

constexpr double kCrossfade = 0.2;
constexpr double kDropLength = 1.24;
// The end of a playback of n photos: the settled time.
double settledTime(double n) {
    // Three photos end at 3.1 · 3 + 2.4 = 11.7 seconds, 1.08 seconds after the settle finishes at
    // 10.62.
    return Reveal::slot * n + 2.4;
}

}  // namespace

bool renderPlayback(Stage& stage, double t, bool crossfade, const Reveal& settled,
                    const std::optional<ShelfLayout>& layout) {
    if (crossfade) {
        const double c = smoothstep(t / kCrossfade);
        // The settled picture is set up only on a frame at exactly 0, so the cross-fade has to
        // start with one; later frames change nothing but the alphas.
        if (t == 0) {
            stage.display(settled);
            if (std::exchange(stage.album.playing, false)) stage.album.setNeedsDisplay();
            if (std::exchange(stage.album.completed, 0) != 0) stage.album.setNeedsDisplay();
        }
        stage.album.alpha = 1 - c;
        stage.models.alpha = c;
        stage.shelf.alpha = c;
        // The exact comparison holds because smoothstep clamps its input, giving exactly 1 from
        // 0.2 seconds on.
        return c == 1;
    }
    const auto n = std::int64_t(stage.album.photos.size());
    const Reveal reveal{.time = t, .count = n, .order = settled.order};
    if (layout) {
        const geo::Rect frame = layout->playbackStage(reveal.settle());
        if (!(frame == stage.frame)) {
            stage.frame = frame;
            stage.bounds = {{0, 0}, {Stage::width, Stage::height}};
        }
    }
    stage.display(reveal);
    return t >= settledTime(double(n));
}

void drawDrop(Stage& stage, const Photo& photo, const Reveal& settled, double t) {
    // Written as a negation so that a NaN time is turned away too.
    if (!(t < kDropLength)) return;
    const Lift lift{.photo = photo,
                    .age = t,
                    .landing = {settled.x(photo), settled.floor()},
                    .targetHeight = photo.height(),
                    .onShelf = true};
    stage.photoLift.hidden = false;
    stage.photoLift.setLift(lift);
    const auto index = photo.index;
    if (index >= 0 && std::size_t(index) < stage.figures.size() && stage.figures[index]) {
        Stage::position(*stage.figures[index], lift.pose());
    }
}

void hop(Stage& stage, const std::vector<Photo>& ordered,
         const std::function<bool(std::int64_t place)>& stays) {
    const scene::Action arrival = scene::Action::sequence({
        scene::Action::moveBy({0, 12, 0}, 0.12),
        scene::Action::moveBy({0, -12, 0}, 0.32).withTiming(scene::Timing::easeOut()),
    });
    for (std::size_t place = 0; place < ordered.size(); ++place) {
        // `stays` is asked by shelf place, while the figures below are looked up by card index.
        if (stays && stays(std::int64_t(place))) continue;
        const auto index = ordered[place].index;
        if (index < 0 || std::size_t(index) >= stage.figures.size()) continue;
        stage.models.animator.run(stage.figures[index], arrival, "arrival");
    }
}

}  // namespace qv
