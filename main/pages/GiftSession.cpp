/*
 * Runs the reveal in two layers of timing: fly() schedules steps that call setPhase(), and
 * setPhase() moves look_ towards what lookOf() gives for the phase, calling notify() on the way.
 * flip() and flipBack() cancel the pending steps first, so two flights never drive the phase
 * together. The figure's turn is not part of look_: it lives in the model's node, written by
 * animator_ actions or directly, so running actions are removed before direct control begins.
 */
#include "main/pages/GiftSession.h"

#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "main/pages/PostcardArt.h"
#include "platform/render/Renderer.h"

namespace qv {

namespace {

// The spring's position at t seconds: response 0.42 s, damping fraction 0.82, from 0 to 1.
double springAt(double t) {
    // The closed form for an underdamped spring starting at rest. It needs zeta below 1, since
    // omegaD is a divisor and becomes 0 at 1. The peak is about 1.1% past the target, near 0.37 s.
    constexpr double zeta = 0.82;
    const double omega0 = 2 * std::numbers::pi / 0.42;
    const double omegaD = omega0 * std::sqrt(1 - zeta * zeta);
    const double decay = zeta * omega0;
    return 1 -
           std::exp(-decay * t) * (std::cos(omegaD * t) + decay / omegaD * std::sin(omegaD * t));
}

// How long the spring takes to stay within 1e-3 of its target, in seconds.
double springDuration() {
    // The spring crosses 1 near 0.30 s and then overshoots, so the last sample outside the band
    // counts, not the first inside it. The result is about 0.58 s, kept in a static because
    // springCurve() needs it on each call.
    static const double duration = [] {
        double last = 0;
        for (int ms = 0; ms <= 3000; ++ms)
            if (std::abs(springAt(ms / 1000.0) - 1) >= 1e-3) last = ms / 1000.0;
        return last + 0.001;
    }();
    return duration;
}

qreal springCurve(qreal progress) {
    // At the full duration the spring is only within 1e-3 of 1, so the end is pinned to land
    // exactly on the phase's values.
    if (progress >= 1) return 1;
    return springAt(progress * springDuration());
}

QEasingCurve bezier(double x1, double y1, double x2, double y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

GiftSession::Look mix(const GiftSession::Look& a, const GiftSession::Look& b, double f) {
    // Not clamped: the spring passes f above 1, which carries the values slightly beyond b before
    // they settle.
    const auto at = [f](double x, double y) { return x + (y - x) * f; };
    return {
        .cardTurn = at(a.cardTurn, b.cardTurn),
        .cardDrop = at(a.cardDrop, b.cardDrop),
        .cardOpacity = at(a.cardOpacity, b.cardOpacity),
        .miniatureScale = at(a.miniatureScale, b.miniatureScale),
        .miniatureShift = at(a.miniatureShift, b.miniatureShift),
        .miniatureOpacity = at(a.miniatureOpacity, b.miniatureOpacity),
        .pedestalOpacity = at(a.pedestalOpacity, b.pedestalOpacity),
        .controlsOpacity = at(a.controlsOpacity, b.controlsOpacity),
        .cardTilt = at(a.cardTilt, b.cardTilt),
    };
}

// The turn of the figure's spin: overshoots to about 1.053 near 0.64 and settles at 1.
float spinCurve(float t) {
    const float u = t - 1;
    return 2.2f * u * u * u + 1.2f * u * u + 1;
}

}  // namespace

GiftSession::Change GiftSession::Change::easeIn(int ms) {
    return {bezier(0.42, 0, 1, 1), ms};
}

GiftSession::Change GiftSession::Change::easeOut(int ms) {
    return {bezier(0, 0, 0.58, 1), ms};
}

GiftSession::Change GiftSession::Change::easeInOut(int ms) {
    return {bezier(0.42, 0, 0.58, 1), ms};
}

GiftSession::Change GiftSession::Change::spring() {
    QEasingCurve curve;
    curve.setCustomType(springCurve);
    return {curve, int(std::lround(springDuration() * 1000))};
}

// The initialisers depend on the members' declaration order: services_ comes before sharer_ and
// animator_, and model_ before look_, because lookOf() reads it.
GiftSession::GiftSession(Postcard card, Model model, bool preview, std::function<void()> action,
                         Services services)
    : card_(std::move(card)),
      model_(std::move(model)),
      preview_(preview),
      action_(std::move(action)),
      services_(std::move(services)),
      sharer_(services_.sharer ? services_.sharer : GiftSharer::make()),
      animator_(services_.clock),
      look_(lookOf(Phase::note)) {}

GiftSession::~GiftSession() {
    cancelFlight();
    if (running_) running_->stop();
}

CardTheme GiftSession::theme() const {
    return effectiveTheme(card_);
}

const QImage& GiftSession::backdrop() {
    if (!backdrop_) {
        // Filled before rendering, so a missing renderer or a failed render leaves an empty image
        // that is not tried again on later calls.
        backdrop_.emplace();
        if (theme() == CardTheme::photo && services_.renderer && model_.scene && model_.camera) {
            // A snapshot at rest: the model values, no animator.
            if (const auto picture =
                    services_.renderer->render(*model_.scene, *model_.camera, 320, 320, 4))
                *backdrop_ = picture->qimage().copy();
        }
    }
    return *backdrop_;
}

GiftSession::Look GiftSession::lookOf(Phase phase) const {
    Look look;
    const bool front = showsFront(phase);
    look.cardTurn = phase == Phase::turning ? 90 : front ? 180 : 0;
    look.cardTilt = front ? 2 : -2;
    const bool away = phase == Phase::rising || phase == Phase::pedestal;
    look.cardDrop = away ? 58 : 0;
    look.cardOpacity = away ? 0 : 1;
    look.miniatureOpacity = front ? 1 : 0;
    look.miniatureScale = phase == Phase::front ? 0.71 : 1;
    if (phase == Phase::rising) look.miniatureShift = -38;
    if (phase == Phase::pedestal) {
        // The miniature's height when drawn 94 wide, capped at 98; the shift lowers shorter ones.
        // A model 94 by 47 moves down 51, one twice as tall as wide gives 188 and stays at 0, as
        // does one without a width.
        const double tall = model_.width > 0 ? 94 * model_.height / model_.width : 98;
        look.miniatureShift = 98 - std::min(tall, 98.0);
    }
    look.pedestalOpacity = phase == Phase::pedestal ? 1 : 0;
    look.controlsOpacity = look.pedestalOpacity;
    return look;
}

void GiftSession::notify() {
    if (changed) changed();
}

void GiftSession::setPhase(Phase phase, const Change& change) {
    // Stopping leaves look_ at its last mixed value, so the new animation continues from there
    // when a change interrupts another.
    if (running_) running_->stop();
    Look from = look_;
    const Look to = lookOf(phase);
    // The miniature appears where the new phase puts it and only fades in.
    if (!showsFront(phase_) && showsFront(phase)) {
        // Without this the miniature would shrink from the 1 of the turning phase to the 0.71 of
        // the front while fading in.
        from.miniatureScale = to.miniatureScale;
        from.miniatureShift = to.miniatureShift;
    }
    phase_ = phase;
    if (change.milliseconds <= 0) {
        look_ = to;
        notify();
        return;
    }
    look_ = from;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(change.milliseconds);
    animation->setEasingCurve(change.curve);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, from, to](const QVariant& v) {
        look_ = mix(from, to, v.toDouble());
        notify();
    });
    running_ = animation;
    notify();
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

namespace {

// The timed steps of one flight as one animation on the driver: each step runs once the flight's
// time passes its moment, in order, unless the flight was cancelled by then.
class Steps : public QAbstractAnimation {
public:
    Steps(std::vector<std::pair<int, std::function<void()>>> steps,
          std::shared_ptr<bool> cancelled, QObject* parent)
        : QAbstractAnimation(parent), steps_(std::move(steps)), cancelled_(std::move(cancelled)) {}
    // The length is the last step's moment, so the animation ends just as that step falls due.
    int duration() const override { return steps_.empty() ? 0 : steps_.back().first; }

protected:
    void updateCurrentTime(int time) override {
        // A late tick catches up: a jump from 200 to 600 ms runs the steps at 230 and 570 in turn.
        // A cancelled flight stays idle until its next step is due, then stops itself.
        while (next_ < steps_.size() && steps_[next_].first <= time) {
            const auto& step = steps_[next_++].second;
            if (*cancelled_) {
                stop();
                return;
            }
            step();
        }
    }

private:
    std::vector<std::pair<int, std::function<void()>>> steps_;
    std::shared_ptr<bool> cancelled_;
    std::size_t next_ = 0;
};

}  // namespace

void GiftSession::fly(std::vector<std::pair<int, std::function<void()>>> steps) {
    cancelFlight();
    // Each flight gets its own flag, so setting the old one cannot stop the new steps.
    auto cancelled = std::make_shared<bool>(false);
    flight_ = cancelled;
    (new Steps(std::move(steps), std::move(cancelled), this))
        ->start(QAbstractAnimation::DeleteWhenStopped);
}

void GiftSession::cancelFlight() {
    if (flight_) *flight_ = true;
    flight_.reset();
}

double GiftSession::turn() const {
    return model_.figure ? model_.figure->eulerAngles().y : 0;
}

void GiftSession::setTurn(double yaw) {
    if (!model_.figure) return;
    auto angles = model_.figure->eulerAngles();
    angles.y = yaw;
    model_.figure->setEulerAngles(angles);
}

void GiftSession::flip(bool reduceMotion) {
    if (phase_ != Phase::note) return;
    cancelFlight();
    if (reduceMotion) {
        setPhase(Phase::pedestal, Change::easeInOut(200));
        return;
    }
    // The turn ends at 230 ms with the card edge-on, just as the front takes over. That ends at
    // 490, leaving a short hold before 570. The nod takes 0.96 s in all, so it is still running
    // when the pedestal phase starts at 1080.
    setPhase(Phase::turning, Change::easeIn(230));
    // Timed from the click: 0.23 s the front, 0.57 s the nod and the rise, 1.08 s the pedestal.
    fly({{230, [this] { setPhase(Phase::front, Change::easeOut(260)); }},
         {570,
          [this] {
              if (model_.figure) {
                  const auto nod = scene::Action::rotateBy({0, 0.48, 0}, 0.48)
                                       .withTiming(scene::Timing::easeInEaseOut());
                  animator_.run(model_.figure, scene::Action::sequence({nod, nod.reversed()}));
              }
              setPhase(Phase::rising, Change::easeOut(480));
          }},
         {1080, [this] { setPhase(Phase::pedestal, Change::spring()); }}});
}

void GiftSession::flipBack(bool reduceMotion) {
    if (phase_ == Phase::note) return;
    // Returning may start in the middle of a reveal, so its remaining steps must go first or they
    // would push the phase forward again. Actions are removed before the turn is reset, or a
    // running nod or spin would overwrite the resting yaw.
    cancelFlight();
    grab.reset();
    if (model_.figure) animator_.removeAllActions(*model_.figure);
    setTurn(model_.yaw);
    if (reduceMotion) {
        setPhase(Phase::note, Change::easeInOut(200));
        return;
    }
    setPhase(Phase::front, Change::easeIn(300));
    fly({{300, [this] { setPhase(Phase::turning, Change::easeIn(230)); }},
         {530, [this] { setPhase(Phase::note, Change::easeOut(260)); }}});
}

void GiftSession::rotate(double dragged) {
    if (phase_ != Phase::pedestal || !model_.figure) return;
    // The drag distance is a total, so it is added to the turn held in grab rather than to the
    // current one: 100 points give 1.2 radians from the start. A new base is taken only once grab
    // is empty.
    if (!grab) {
        grab = turn();
        animator_.removeAllActions(*model_.figure);
    }
    setTurn(*grab + 0.012 * dragged);
    notify();
}

void GiftSession::spin(double target, bool reduceMotion, double duration) {
    if (!model_.figure) return;
    // An earlier nod or spin would otherwise keep writing the same angles. Only the vertical angle
    // changes; the other two are kept.
    animator_.removeAllActions(*model_.figure);
    auto angles = model_.figure->eulerAngles();
    angles.y = target;
    if (reduceMotion) {
        model_.figure->setEulerAngles(angles);
    } else {
        animator_.run(model_.figure, scene::Action::rotateTo(angles, duration, true)
                                         .withTiming(scene::Timing::custom(spinCurve)));
    }
    notify();
}

}  // namespace qv
