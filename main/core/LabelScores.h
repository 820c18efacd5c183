#pragma once

#include <map>
#include <string>
#include <string_view>

namespace qv {

// Classification scores: label identifier to confidence. Scores stay 32-bit
// floats so thresholds compare the way the classifier's own values do.
using LabelScores = std::map<std::string, float, std::less<>>;

// A label missing from the scores counts as 0.
inline float score(const LabelScores& scores, std::string_view label) {
    auto it = scores.find(label);
    return it == scores.end() ? 0.0f : it->second;
}

}  // namespace qv
