// `snapshot check PICTURE.png`: the cheap look every snapshot test gives the picture it wrote,
// so that a blank, black, one-coloured or badly framed render fails. A model's contact sheet (a
// transparent picture of two by two views): each view must show the model over a sane share of
// it, in more than one shade, and clear of its border; another picture with a transparent
// background (a gift's framed miniature) is one such view that may fill its frame. Any other
// picture (a window, a page, a composed stage) must not be nearly one colour. Prints its
// figures; exit status 1 when the picture fails.
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/common/Subcommands.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {
namespace {

// Bounds measured on every render the tests make, with a wide margin on either side.
constexpr double minimumCover = 0.01;       // of a view's pixels the model covers
constexpr double maximumCover = 0.92;
constexpr int minimumSpread = 12;           // grey levels between the 5th and 95th percentile
constexpr double maximumBorderShare = 0.0;  // of a view's border pixels the model touches
constexpr double maximumOneColour = 0.995;  // share of an opaque picture's commonest colour

int grey(QRgb c) {
    return (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32;
}

// The grey levels between the 5th and the 95th percentile of a histogram.
int spread(const std::vector<std::int64_t>& histogram) {
    std::int64_t total = 0;
    for (const std::int64_t n : histogram) total += n;
    if (total == 0) return 0;
    const auto level = [&](double share) {
        std::int64_t seen = 0;
        for (int g = 0; g < 256; ++g) {
            seen += histogram[std::size_t(g)];
            if (double(seen) >= share * double(total)) return g;
        }
        return 255;
    };
    return level(0.95) - level(0.05);
}

bool transparentBackground(const QImage& image) {
    const int w = image.width(), h = image.height();
    for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        if (qAlpha(image.pixel(p)) != 0) return false;
    return true;
}

// One view of a contact sheet; the reason it fails, or nothing.
std::string checkView(const QImage& image, const QRect& view, bool clearOfBorder, std::string& figures) {
    std::int64_t covered = 0, border = 0, borderCovered = 0;
    std::vector<std::int64_t> histogram(256, 0);
    for (int y = view.top(); y <= view.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = view.left(); x <= view.right(); ++x) {
            const bool edge = x == view.left() || x == view.right() || y == view.top() ||
                              y == view.bottom();
            const bool on = qAlpha(line[x]) != 0;
            border += edge;
            if (!on) continue;
            ++covered;
            borderCovered += edge;
            // Unpremultiplied, so that an anti-aliased rim does not count as a dark shade.
            if (qAlpha(line[x]) == 255) ++histogram[std::size_t(grey(line[x]))];
        }
    }
    const double cover = double(covered) / double(view.width() * view.height());
    const double borderShare = double(borderCovered) / double(border);
    const int shades = spread(histogram);
    char text[96];
    std::snprintf(text, sizeof text, " [cover %.4f spread %d border %.4f]", cover, shades,
                  borderShare);
    figures += text;
    if (cover < minimumCover) return "the model covers almost nothing of a view";
    if (cover > maximumCover) return "the model fills a view";
    if (shades < minimumSpread) return "a view shows the model in one colour";
    if (clearOfBorder && borderShare > maximumBorderShare) return "the model runs off a view's border";
    return {};
}

int check(const tools::Arguments& arguments) {
    const std::string& path = arguments.positional[0];
    QImage image(QString::fromStdString(path));
    if (image.isNull()) return tools::fail(path + ": not a readable picture");
    const bool hasAlpha = image.hasAlphaChannel();
    image = image.convertToFormat(QImage::Format_ARGB32);
    std::string figures = std::to_string(image.width()) + "x" + std::to_string(image.height());
    std::string failure;
    if (hasAlpha && image.size() == QSize(2 * sheetTile, 2 * sheetTile)) {
        // Known by its size, so that a model that fills its views still counts as one.
        for (int i = 0; i < 4; ++i) {
            const QRect view((i % 2) * sheetTile, (i / 2) * sheetTile, sheetTile, sheetTile);
            const std::string reason = checkView(image, view, true, figures);
            if (failure.empty() && !reason.empty()) failure = reason;
        }
    } else if (transparentBackground(image)) {
        failure = checkView(image, image.rect(), false, figures);
    } else {
        std::map<QRgb, std::int64_t> counts;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) ++counts[line[x]];
        }
        std::int64_t commonest = 0;
        for (const auto& [colour, n] : counts) commonest = std::max(commonest, n);
        const double share = double(commonest) / double(image.width() * image.height());
        char text[64];
        std::snprintf(text, sizeof text, " [one colour %.4f]", share);
        figures += text;
        if (share > maximumOneColour) failure = "the picture is nearly one colour";
    }
    std::printf("%s\n", figures.c_str());
    return failure.empty() ? 0 : tools::fail(path + ": " + failure);
}

const tools::Registration registration{{
    .name = "check",
    .usage = "PICTURE.png",
    .positional = 1,
    .run = check,
}};

}  // namespace
}  // namespace qv::snapshot
