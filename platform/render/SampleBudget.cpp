#include "platform/render/SampleBudget.h"

#include <algorithm>
#include <cmath>

namespace qv::render {

void SampleBudget::record(int samples, double ms) {
    if (!std::isfinite(ms) || ms < 0) return;
    // Half of each new frame: one slow frame (an upload, a busy moment) does not decide alone.
    const auto smooth = [ms](double& held) { held = held < 0 ? ms : (held + ms) / 2; };
    if (samples > 1) {
        smooth(withMs_);
        if (withoutMs_ > 0) cost_ = std::clamp(withMs_ / withoutMs_, 1.0, 8.0);
        if (withMs_ > budget_) reduced_ = true;
    } else {
        smooth(withoutMs_);
        if (reduced_ && withoutMs_ * cost_ < kRestore * budget_) reduced_ = false;
    }
}

}  // namespace qv::render
