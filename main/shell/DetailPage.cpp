#include "main/shell/DetailPage.h"

#include <algorithm>

namespace qv {

geo::Rect DetailPage::fit(geo::Size preferred, const geo::Rect& around, const geo::Rect& in) {
    const double scale =
        std::min({in.width() / preferred.width, 1.0, in.height() / preferred.height});
    const geo::Size size{preferred.width * scale, preferred.height * scale};
    // Per axis: at most the far edge less the size first, then at least the near edge.
    const double x =
        std::max(std::min(around.midX() - size.width / 2, in.maxX() - size.width), in.minX());
    const double y =
        std::max(std::min(around.midY() - size.height / 2, in.maxY() - size.height), in.minY());
    return {{x, y}, size};
}

}  // namespace qv
