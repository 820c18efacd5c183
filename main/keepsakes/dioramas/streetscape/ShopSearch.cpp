// A lit shop front at night: a bright level band low in the photo, a wide dense bright patch
// above it under a dark row, busy rows higher up and grey rows with dark details below.
#include <cstdlib>
#include <optional>

#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "main/keepsakes/dioramas/streetscape/SurveyReading.h"

namespace qv {
namespace {

using street::at;
using street::countInRow;
using street::green;
using street::N;
using street::Rgb;

// A level light: bright and grey, and clearly brighter than the cells three rows above and below.
bool bandCell(const SceneSurvey& survey, int x, int i) {
    const Rgb c = at(survey, x, i);
    if (c.min() < 97 || c.max() - c.min() > 39) return false;
    const int n = std::max(green(survey, x, i - 3), green(survey, x, i + 3));
    return c.g >= 131 ? n < 95 : c.g - 36 > n;
}

bool shopCell(Rgb c) {
    return c.min() >= 106 && c.max() >= 146;
}
bool grey(Rgb c) {
    return c.g >= 65 && c.g <= 160 && c.max() - c.min() <= 43;
}
bool dark(Rgb c) {
    return c.g < 62;
}
bool dim(Rgb c) {
    return c.g < 115;
}

// The lowest row of 48...86 with more than 53 band cells.
std::optional<int> bandRow(const SceneSurvey& survey) {
    for (int i = 86; i >= 48; --i) {
        int n = 0;
        for (int x = 0; x < N; ++x) n += bandCell(survey, x, i);
        if (n > 53) return i;
    }
    return std::nullopt;
}

// The patch's box in whole cells; maxX and maxY are exclusive.
struct CellBox {
    int minX, minY, maxX, maxY;
    int width() const { return maxX - minX; }
    int height() const { return maxY - minY; }
};

bool shopFront(const SceneSurvey& survey, const SceneSurvey::Patch& patch, const CellBox& box,
               int i) {
    const int width = box.width(), height = box.height();
    if (width < 12 || height < 2 || width <= 2 * height ||
        !(double(patch.count) > 0.6 * width * height) || box.minY < 13 || box.maxY + 8 >= i ||
        box.minX < 2 || box.maxX > 94) {
        return false;
    }
    if (4 * countInRow(survey, box.minY - 2, box.minX, box.maxX - 1, dim) < 3 * width) {
        return false;
    }
    int edgeRows = 0;
    for (int y = 0; y <= box.minY - 4; ++y) {
        int edges = 0;
        for (int x = 0; x < N; ++x) {
            edges += std::abs(green(survey, x, y + 1) - green(survey, x, y)) >= 14;
        }
        edgeRows += edges >= 32;
    }
    if (edgeRows < 2) return false;
    int greyRows = 0;
    for (int y = box.maxY + 2; y <= box.maxY + 7; ++y) {
        greyRows +=
            countInRow(survey, y, 1, 94, grey) >= 38 && countInRow(survey, y, 1, 94, dark) > 7;
    }
    return greyRows >= 3;
}

}  // namespace

std::optional<StreetscapeFit> StreetscapeFit::shop(const SceneSurvey& survey) {
    const auto i = bandRow(survey);
    if (!i) return std::nullopt;
    // Only the first band row is tried: a higher one never stands in for it.
    for (const SceneSurvey::Patch& patch : survey.patches([](int r, int g, int b) {
             return shopCell({r, g, b});
         })) {
        const CellBox box{int(patch.box.minX()), int(patch.box.minY()), int(patch.box.maxX()),
                          int(patch.box.maxY())};
        if (!shopFront(survey, patch, box, *i)) continue;
        return StreetscapeFit(Structure::storefront, street::cellBounds(0, 0, N, *i + 4),
                              patch.color(), roofline(survey), std::nullopt, box.width() / 96.0);
    }
    return std::nullopt;
}

}  // namespace qv
