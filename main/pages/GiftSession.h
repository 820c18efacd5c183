#pragma once

#include <QEasingCurve>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "main/collection/GiftSharer.h"
#include "main/collection/Postcard.h"
#include "platform/scene/Animator.h"
#include "platform/scene/Clock.h"
#include "platform/scene/Node.h"

class QVariantAnimation;

namespace qv {

namespace render {
class Renderer;
}

// One postcard shown in the gift viewer: which side faces the user and how far the reveal has
// gone, the card and its miniature, and the reveal itself. Each phase change runs one
// QVariantAnimation that carries the viewer's scalars (`Look`) from where they are to the
// phase's values on the change's curve, so a manual QAnimationDriver drives the whole reveal;
// the timed steps of a flip are one more animation on the same driver, sharing one cancel flag.
// The miniature's own motions (the nod, a spin) are actions of the scene's animator on its
// clock. Main thread only.
class GiftSession : public QObject {
public:
    enum class Phase { note, turning, front, rising, pedestal };

    // The miniature as the controller built it: its scene with lights, camera, the normalised
    // figure, its size on the shelf in points and its resting turn.
    struct Model {
        std::shared_ptr<scene::Node> scene;
        std::shared_ptr<scene::Node> camera;
        std::shared_ptr<scene::Node> figure;
        double width = 0;
        double height = 0;
        double yaw = 0;
    };

    // What the viewer draws, moved along by the phase changes.
    struct Look {
        double cardTurn = 0;  // degrees about the vertical axis
        double cardDrop = 0;  // points down
        double cardOpacity = 1;
        double miniatureScale = 0.71;
        double miniatureShift = 0;  // points down (negative: up)
        double miniatureOpacity = 0;
        double pedestalOpacity = 0;
        double controlsOpacity = 0;
        double cardTilt = -2;  // degrees, clockwise positive
        friend bool operator==(const Look&, const Look&) = default;
    };

    // A phase change's curve and length.
    struct Change {
        QEasingCurve curve;
        int milliseconds = 0;
        static Change easeIn(int ms);
        static Change easeOut(int ms);
        static Change easeInOut(int ms);
        // The spring of response 0.42 s and damping 0.82, as long as it takes to settle within
        // 1e-3 of its target.
        static Change spring();
    };

    struct Services {
        // Renders the backdrop's snapshot; none (or a failing render) gives an empty picture.
        render::Renderer* renderer = nullptr;
        // The clock of the miniature's animator.
        std::shared_ptr<const scene::Clock> clock = std::make_shared<scene::SteadyClock>();
        std::shared_ptr<GiftSharer> sharer;
    };

    GiftSession(Postcard card, Model model, bool preview, std::function<void()> action,
                Services services);
    ~GiftSession() override;

    Phase phase() const { return phase_; }
    const Look& look() const { return look_; }
    const Postcard& card() const { return card_; }
    const Model& model() const { return model_; }
    bool preview() const { return preview_; }
    CardTheme theme() const;
    // The viewer's main button: save a preview, keep a received gift.
    void runAction() const {
        if (action_) action_();
    }
    GiftSharer& sharer() const { return *sharer_; }
    scene::Animator& animator() { return animator_; }
    const scene::Animator& animator() const { return animator_; }
    render::Renderer* renderer() const { return services_.renderer; }

    // The picture for the postcard front: a 320 × 320 snapshot of the miniature at rest for the
    // photo theme, an empty image for the others; made once.
    const QImage& backdrop();

    // Whether the picture side faces the user: `front`, `rising` and `pedestal`.
    static bool showsFront(Phase phase) { return phase >= Phase::front; }
    // The look of a phase at rest.
    Look lookOf(Phase phase) const;
    // The reveal and its return.
    void flip(bool reduceMotion);
    void flipBack(bool reduceMotion);
    // A drag on the miniature `dragged` points to the right since it began; only on the pedestal.
    void rotate(double dragged);
    // Turns the figure to `target` radians about its vertical axis.
    void spin(double target, bool reduceMotion, double duration);
    // The figure's turn when the current drag began.
    std::optional<double> grab;

    // Called on every change of the phase and of the look.
    std::function<void()> changed;

private:
    // Sets the phase inside an animation of the look towards the phase's values.
    void setPhase(Phase phase, const Change& change);
    // A new flight (the running one cancelled): each step at its moment in milliseconds from
    // now, in order, each first testing the flight's cancel flag.
    void fly(std::vector<std::pair<int, std::function<void()>>> steps);
    void cancelFlight();
    void notify();
    double turn() const;
    void setTurn(double yaw);

    Postcard card_;
    Model model_;
    bool preview_;
    std::function<void()> action_;
    Services services_;
    std::shared_ptr<GiftSharer> sharer_;
    scene::Animator animator_;
    Phase phase_ = Phase::note;
    Look look_;
    std::optional<QImage> backdrop_;
    // The running flight's cancel flag.
    std::shared_ptr<bool> flight_;
    QPointer<QVariantAnimation> running_;
};

}  // namespace qv
