#pragma once

namespace qv::render {

// The multisampling a moving picture can afford. Frames get the count asked for while they fit
// the frame budget; once the smoothed time of those frames exceeds it, none, until frames
// without it, times what multisampling was measured to cost, fit in `restore` of the budget
// (the gap keeps the count from flipping every frame). On the software rasteriser 2× costs
// about what 4× does, so there is no step between. Pictures that stay on screen are meant to
// be drawn with the count asked for; this is for the frames of a motion. Plain arithmetic, no
// clock: the caller times its frames.
class SampleBudget {
public:
    static constexpr double kRestore = 0.8;

    explicit SampleBudget(double budgetMs = 1000.0 / 30) : budget_(budgetMs) {}

    // The count for the next moving frame when `asked` is wanted.
    int samples(int asked) const { return reduced_ && asked > 1 ? 0 : asked; }
    // A moving frame drawn with `samples` took `ms`.
    void record(int samples, double ms);

    void setBudget(double ms) { budget_ = ms; }
    bool reduced() const { return reduced_; }
    // What multisampling multiplies a frame's time by, as last measured (3 until then).
    double cost() const { return cost_; }

private:
    double budget_;
    bool reduced_ = false;
    double withMs_ = -1, withoutMs_ = -1;  // smoothed frame times, -1 before the first
    double cost_ = 3;
};

}  // namespace qv::render
