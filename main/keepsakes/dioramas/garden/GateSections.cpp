/*
 * Picks the middle one of several measured sections by its lower cap edge, and walks along a
 * bitmap row to find how far a dark run reaches.
 */
#include <algorithm>
#include <cstdlib>

#include "main/keepsakes/dioramas/garden/GateFit.h"

namespace qv {

void GateFit::sortSections(std::vector<Section>& sections) {
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& a, const Section& b) { return a.cap.lower < b.cap.lower; });
}

GateFit::Section GateFit::medianSection(std::vector<Section> sections) {
    sortSections(sections);
    // The list must not be empty; an even count takes the upper middle, index 2 of four.
    return sections[sections.size() / 2];
}

std::int64_t GateFit::tip(const Bitmap& bitmap, std::int64_t row, std::int64_t start, int step) {
    const std::int64_t w = bitmap.width;
    if (row < 0 || row >= bitmap.height) return 0;
    const auto pixel = [&](std::int64_t x) { return bitmap.rgba.data() + 4 * (row * w + x); };
    // The green a step is compared with; -1 for a pixel that is not opaque.
    const auto green = [&](std::int64_t x) {
        if (x < 0 || x >= w) return -1;
        const std::uint8_t* p = pixel(x);
        return p[3] >= 221 ? int(p[1]) : -1;
    };
    std::int64_t x = start;
    for (;;) {
        const std::int64_t next = x + step;
        if (next < 0 || next >= w) break;
        const std::uint8_t* p = pixel(next);
        // Each pixel is compared with the one before it, not with the start, so a slow drift in
        // green passes while a jump above 32 ends the run.
        if (p[3] < 221 || p[1] > 125 || std::abs(int(p[1]) - green(x)) > 32) break;
        x = next;
    }
    return std::abs(x - start);
}

}  // namespace qv
