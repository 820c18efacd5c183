#pragma once

// What the vista searches share: the survey read with its excluded cells left out, patch
// measures in whole cells and the label test.
#include <string_view>
#include <vector>

#include "main/survey/SceneSurvey.h"

namespace qv::vista {

constexpr int N = SceneSurvey::side;

using CellTest = bool (*)(int r, int g, int b);

// The survey as the vista searches see it: an excluded cell fails every test, counts in no row
// or band and joins no patch.
class Cells {
public:
    explicit Cells(const SceneSurvey& survey) : survey_(survey) {}

    const SceneSurvey& survey() const { return survey_; }
    bool excluded(int x, int y) const { return survey_.excluded[N * y + x]; }
    SceneSurvey::Color operator()(int x, int y) const { return survey_(x, y); }

    bool is(int x, int y, CellTest test) const {
        if (excluded(x, y)) return false;
        const SceneSurvey::Color c = survey_(x, y);
        return test(c.red, c.green, c.blue);
    }
    // The cells of row y in columns x0...x1 that pass.
    int countInRow(int y, int x0, int x1, CellTest test) const {
        int n = 0;
        for (int x = x0; x <= x1; ++x) n += is(x, y, test);
        return n;
    }
    std::vector<SceneSurvey::Patch> patches(CellTest test) const {
        return survey_.patches(
            [this](int x, int y) -> std::optional<SceneSurvey::Color> {
                if (excluded(x, y)) return std::nullopt;
                return survey_(x, y);
            },
            test);
    }

private:
    const SceneSurvey& survey_;
};

// A patch's box in whole cells; maxX and maxY are exclusive.
inline int minX(const SceneSurvey::Patch& p) {
    return int(p.box.minX());
}
inline int minY(const SceneSurvey::Patch& p) {
    return int(p.box.minY());
}
inline int maxX(const SceneSurvey::Patch& p) {
    return int(p.box.maxX());
}
inline int maxY(const SceneSurvey::Patch& p) {
    return int(p.box.maxY());
}
inline int width(const SceneSurvey::Patch& p) {
    return int(p.box.width());
}
inline int height(const SceneSurvey::Patch& p) {
    return int(p.box.height());
}

// Band j (0...7) covers columns 12 j ... 12 j + 11.
constexpr int bandCount = 8;
constexpr int bandWidth = 12;

// The label is present and scores strictly above the threshold.
inline bool above(const SceneSurvey& survey, std::string_view label, float threshold) {
    return score(survey.scores, label) > threshold;
}

// The leaf cell of the suncatcher's veranda and of the forest pool's tree line.
constexpr bool leaf(int r, int g, int b) {
    return r < g && g > b + 12;
}

}  // namespace qv::vista
