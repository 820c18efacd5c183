#pragma once

#include <functional>

namespace qv::scene {

// How an animation or action moves through its duration: a curve from progress u in 0 ... 1 to
// the fraction of the change shown. Every curve gives 0 at 0 and 1 at 1; a custom one may
// overshoot in between.
class Timing {
public:
    static Timing linear();
    // cubic-bezier(0, 0, 0.58, 1).
    static Timing easeOut();
    // cubic-bezier(0.42, 0, 0.58, 1).
    static Timing easeInEaseOut();
    // A curve computed in single precision.
    static Timing custom(std::function<float(float)> curve);

    // The fraction at progress u, u clamped to 0 ... 1 first (NaN counting as 0).
    double operator()(double u) const;

    // The curve run backwards in time: 1 − f(1 − u). Symmetric curves stay as they are.
    Timing reversed() const;

private:
    explicit Timing(std::function<double(double)> curve) : curve_(std::move(curve)) {}
    static Timing bezier(double x1, double y1, double x2, double y2);

    // Null for linear.
    std::function<double(double)> curve_;
};

}  // namespace qv::scene
