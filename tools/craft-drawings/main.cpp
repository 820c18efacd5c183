// `craft-drawings DIR`: draws the craft and statue fixtures of the snapshot tests into DIR:
// small pictures with their own transparency, shaped so that each one fits its form (a tea cup
// in a woven sleeve, an A-frame sign, a stained-glass panel, a steamer and a griddle with food,
// a seated bronze figure with a raised hand and flowers, an armoured figure in patina).
//
// Shapes are painted pixel by pixel, without antialiasing, so every pixel is either clear or
// opaque and the grid the cut-out makes of a picture is exactly its subject.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace {

constexpr int margin = 8;

using Shade = std::function<std::optional<QColor>(double x, double y)>;

// A picture of w × h subject pixels on a clear margin; `shade` gives each pixel centre its
// colour or nothing (clear).
QImage paint(int w, int h, const Shade& shade) {
    QImage image(w + 2 * margin, h + 2 * margin, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (auto c = shade(x + 0.5, y + 0.5)) image.setPixelColor(x + margin, y + margin, *c);
        }
    }
    return image;
}

bool inEllipse(double x, double y, double cx, double cy, double a, double b) {
    const double u = (x - cx) / a, v = (y - cy) / b;
    return u * u + v * v <= 1;
}

QColor scaled(QColor c, double f) {
    auto ch = [f](int v) { return std::clamp(int(std::lround(v * f)), 0, 255); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}

// Writes opaque text into the opaque part of a picture; clear pixels stay clear.
void letter(QImage& image, const QRect& box, const QString& text, QColor color, int size) {
    QImage layer(image.size(), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    QFont font("DejaVu Sans", size, QFont::Bold);
    font.setPixelSize(size);
    p.setFont(font);
    p.setPen(color);
    p.drawText(box.translated(margin, margin), Qt::AlignCenter, text);
    p.end();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(layer.pixel(x, y)) >= 128 && qAlpha(image.pixel(x, y)) == 255) {
                image.setPixelColor(x, y, color);
            }
        }
    }
}

// 140 × 150: the rim ellipse over a glazed body whose lower part a woven sleeve wraps.
QImage teacup() {
    const double cx = 70;
    return paint(140, 150, [&](double x, double y) -> std::optional<QColor> {
        const QColor glaze(238, 236, 230), tea(150, 92, 38);
        if (y < 26) {
            if (!inEllipse(x, y, cx, 26, 70, 26)) return std::nullopt;
        } else if (y > 80) {
            const double half = 70 - (y - 80) / 69 * 28;
            if (std::abs(x - cx) > half) return std::nullopt;
        }
        if (inEllipse(x, y, cx, 28, 58, 18)) {
            // Tea with a soft highlight.
            const double glow = inEllipse(x, y, cx - 18, 22, 16, 5) ? 1.35 : 1.0;
            return scaled(tea, glow * (1.0 - (y - 10) / 120));
        }
        if (inEllipse(x, y, cx, 26, 64, 22)) return scaled(glaze, 0.9);  // the inner wall
        if (y < 60) return scaled(glaze, 1.0 - std::abs(x - cx) / 420);
        if (y < 66) return QColor(110, 72, 36);  // the binding
        // Strands running both ways around the cup.
        const int a = int(std::floor((x + y * 0.8) / 9)), b = int(std::floor((x - y * 0.8) / 9));
        const QColor strand((a + b) % 2 == 0 ? QColor(178, 126, 66) : QColor(132, 88, 44));
        return scaled(strand, 1.0 - std::abs(x - cx) / 300);
    });
}

// 120 × 176: a red header over a cream board with its menu, on two feet.
QImage signboard() {
    QImage image = paint(120, 176, [](double x, double y) -> std::optional<QColor> {
        if (y < 30) return QColor(196, 38, 40);
        if (y < 160) {
            if (x < 10 || x > 110) return std::nullopt;
            if (x < 14 || x > 106 || y < 34 || y > 156) return QColor(176, 182, 188);
            return QColor(240, 230, 204);
        }
        if ((x > 14 && x < 24) || (x > 96 && x < 106)) return QColor(150, 156, 162);
        return std::nullopt;
    });
    letter(image, QRect(0, 2, 120, 26), "TEA", QColor(255, 244, 230), 22);
    letter(image, QRect(14, 40, 92, 26), "MENU", QColor(60, 40, 30), 18);
    letter(image, QRect(14, 72, 92, 22), "sencha 3", QColor(40, 90, 50), 14);
    letter(image, QRect(14, 96, 92, 22), "matcha 4", QColor(40, 90, 50), 14);
    letter(image, QRect(14, 120, 92, 22), "mochi 2", QColor(150, 50, 60), 14);
    return image;
}

// 150 × 170: a triangular panel of coloured glass pieces between lead came.
QImage glassPanel() {
    const double apexX = 75, h = 170, halfBase = 72;
    return paint(150, 170, [&](double x, double y) -> std::optional<QColor> {
        const double half = halfBase * y / h;
        const double dx = x - apexX;
        if (std::abs(dx) > half + 0.5) return std::nullopt;
        const QColor lead(52, 46, 40);
        if (half - std::abs(dx) < 3 || y > h - 4) return lead;
        // Pieces: bands down the panel, cut by rays from the apex.
        const double s = dx / std::max(half, 1.0);  // −1 … 1 across
        const int band = int(y / 34), ray = int(std::floor((s + 1) * 3));
        const double bandEdge = std::fmod(y, 34), rayEdge = std::fmod((s + 1) * 3, 1.0) * half / 3;
        if (bandEdge < 2 || (band > 0 && rayEdge < 1.5)) return lead;
        static const QColor glass[] = {{220, 64, 52},  {242, 184, 62},  {86, 172, 92},
                                       {72, 124, 222}, {232, 212, 150}, {186, 92, 190}};
        const QColor c = glass[(band * 3 + ray * 5) % 6];
        return scaled(c, 0.92 + 0.08 * std::sin(x * 0.3 + y * 0.2));
    });
}

// A tray seen from the front and above: its opening a trapezoid from `backWidth` at row 0 to
// the full width at row `front`; what lies in the tray coordinates (u, v) of the opening is
// `inside`, the rest (and what lies below the opening) is `outside`.
Shade tray(double w, double backWidth, double front,
           std::function<QColor(double u, double v)> inside,
           std::function<QColor(double x, double y)> outside) {
    return [=](double x, double y) -> std::optional<QColor> {
        const double t = std::min(y / front, 1.0);
        const double x0 = (w - backWidth) / 2 * (1 - t), x1 = w - x0;
        if (x < x0 || x > x1) return std::nullopt;
        if (y > front) return outside(x, y);
        const double u = (x - x0) / (x1 - x0), v = (y - 2.5) / (front - 5);
        return inside(u, v);
    };
}

// 170 × 150: a bamboo basket of dumplings.
QImage steamer() {
    auto wood = [](double x, double y) {
        const int slat = int(y / 9);
        const QColor c = slat % 2 == 0 ? QColor(206, 156, 100) : QColor(182, 130, 78);
        return std::fmod(y, 9) < 1.2 ? QColor(120, 80, 44) : scaled(c, 0.96 + 0.04 * std::sin(x));
    };
    auto inside = [&](double u, double v) {
        if (u < 0.09 || u > 0.91 || v < 0.12 || v > 0.88) return QColor(210, 160, 104);
        // A paper liner with three rows of three dumplings.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const double cu = 0.24 + 0.26 * col, cv = 0.26 + 0.24 * row;
                const double du = (u - cu) / 0.12, dv = (v - cv) / 0.11;
                const double r = du * du + dv * dv;
                if (r <= 1) {
                    const bool pleat = std::fmod(std::atan2(dv, du) + 7, 0.7) < 0.12 && r < 0.5;
                    return pleat ? QColor(214, 200, 170)
                                 : scaled(QColor(246, 238, 220), 1 - 0.08 * r);
                }
            }
        }
        return QColor(178, 140, 92);
    };
    return paint(170, 150, tray(170, 140, 99, inside, wood));
}

// 180 × 90: a dark iron griddle with seared slices and onions.
QImage griddle() {
    auto iron = [](double, double) { return QColor(72, 70, 68); };
    auto inside = [](double u, double v) {
        if (u < 0.08 || u > 0.92 || v < 0.1 || v > 0.9) return QColor(72, 70, 68);
        // Three slices of meat and a scatter of onion rings on ridged iron.
        for (int k = 0; k < 3; ++k) {
            const double cu = 0.27 + 0.23 * k, cv = 0.42 + 0.12 * (k % 2);
            if (inEllipse(u, v, cu, cv, 0.09, 0.2)) {
                return std::fmod(u * 60 + v * 9, 2) < 0.4 ? QColor(120, 58, 34)
                                                          : QColor(188, 100, 58);
            }
        }
        if (inEllipse(u, v, 0.8, 0.3, 0.06, 0.12) && !inEllipse(u, v, 0.8, 0.3, 0.035, 0.07)) {
            return QColor(232, 200, 150);
        }
        if (inEllipse(u, v, 0.5, 0.78, 0.07, 0.09)) return QColor(70, 150, 56);  // pepper
        return std::fmod(v * 30, 2) < 0.5 ? QColor(58, 55, 52) : QColor(42, 40, 38);
    };
    return paint(180, 90, tray(180, 150, 89, inside, iron));
}

// 150 × 176: a seated bronze figure, its hand raised beside the trunk, marigolds on its lotus
// pedestal.
QImage statueBronze() {
    const QColor bronze(168, 110, 62);
    return paint(150, 176, [&](double x, double y) -> std::optional<QColor> {
        const double light = 1.12 - 0.35 * (x / 150);
        auto metal = [&](double f = 1.0) { return scaled(bronze, light * f); };
        // Marigolds and a pink flower on the pedestal's front.
        for (int k = 0; k < 6; ++k) {
            const double fx = 22 + 21.5 * k;
            if (inEllipse(x, y, fx, 140, 7, 7)) {
                return k == 2 ? QColor(240, 92, 160)
                              : (inEllipse(x, y, fx, 140, 2.5, 2.5) ? QColor(200, 90, 20)
                                                                    : QColor(250, 166, 32));
            }
        }
        if (inEllipse(x, y, 75, 6, 7, 7)) return metal(0.8);         // the crown knot
        if (inEllipse(x, y, 75, 25, 20, 21)) {                       // the head
            if (inEllipse(x, y, 75, 14, 20, 10)) return metal(0.7);  // hair
            return metal(std::abs(y - 30) < 1 && std::abs(x - 75) > 4 ? 0.55 : 1.0);
        }
        if (y >= 44 && y < 52 && std::abs(x - 75) < 11) return metal(0.85);  // neck
        if (y >= 50 && y < 100) {  // the trunk with the resting arm along it
            const double half = std::min(25 + (y - 50) * 1.2, 36.0);
            if (std::abs(x - 75) <= half) return metal(std::abs(x - 75) > half - 4 ? 0.8 : 1.0);
        }
        // The raised forearm and open palm, clear of the trunk.
        if (x >= 121 && x <= 134 && y >= 42 && y <= 100) return metal(0.9);
        if (inEllipse(x, y, 128, 34, 8, 14)) return metal(1.0);
        // The upper arm from the shoulder down to the elbow, below the gap.
        if (y >= 92 && y <= 104 && x >= 100 && x <= 134) return metal(0.85);
        if (y >= 100 && y < 130 && inEllipse(x, y, 75, 115, 61, 17)) return metal(0.95);  // lap
        if (y >= 126 && y < 176) {  // the lotus pedestal
            const double half = y < 140 ? 68 - 3 * std::abs(std::sin((x - 75) / 9)) : 65;
            if (std::abs(x - 75) <= half) return metal(y < 140 ? 0.8 : 0.65);
        }
        return std::nullopt;
    });
}

// 150 × 176: a standing figure in green patina, a dark shadow under its helmet, broad
// pauldrons, on a stone pedestal.
QImage statuePatina() {
    const QColor patina(82, 142, 130);
    return paint(150, 176, [&](double x, double y) -> std::optional<QColor> {
        auto green = [&](double f) {
            const double streak = 0.9 + 0.15 * std::sin(x * 0.5 + std::sin(y * 0.3) * 2);
            return scaled(patina, f * streak);
        };
        if (x >= 72 && x <= 78 && y < 6) return green(1.1);  // the crest
        if (inEllipse(x, y, 75, 27, 24, 25)) {               // the helmet
            if (y >= 29 && y <= 52 && std::abs(x - 75) < 13) return QColor(22, 28, 30);
            return green(y < 29 ? 1.1 : 0.95);
        }
        if (y >= 50 && y < 58 && std::abs(x - 75) < 15) return green(0.7);  // the collar
        if (y >= 56 && y < 84) {                                            // pauldrons
            if (inEllipse(x, y, 38, 72, 33, 17) || inEllipse(x, y, 112, 72, 33, 17)) {
                return green(1.05);
            }
            if (std::abs(x - 75) < 40) return green(0.9);
        }
        if (y >= 80 && y < 122 && std::abs(x - 75) < 62) {  // the cuirass and the arms
            if (std::abs(x - 75) > 46 && std::abs(x - 75) < 49) return green(0.6);
            return green(std::abs(y - 100) < 1 ? 0.7 : 0.95);
        }
        if (y >= 122 && y < 136 && std::abs(x - 75) < 34 && std::abs(x - 75) > 3) {
            return green(0.85);  // the legs
        }
        if (y >= 136 && std::abs(x - 75) < 58) {
            return QColor(136, 134, 128).darker(y < 140 ? 125 : 100);  // stone
        }
        return std::nullopt;
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: craft-drawings DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::pair<const char*, QImage> pictures[] = {
        {"teacup.png", teacup()},
        {"signboard.png", signboard()},
        {"glasspanel.png", glassPanel()},
        {"steamer.png", steamer()},
        {"griddle.png", griddle()},
        {"statue-bronze.png", statueBronze()},
        {"statue-patina.png", statuePatina()},
    };
    for (const auto& [name, image] : pictures) {
        const std::string path = dir + "/" + name;
        if (!image.save(QString::fromStdString(path), "PNG")) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
