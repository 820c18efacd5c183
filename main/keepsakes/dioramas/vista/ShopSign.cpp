// The shop sign: a café sign on two wooden legs. A backing board carries the face with its
// scalloped lower edge, the word "Café" in extruded lettering between a gilt rule and two gilt
// dots, and below the face a cup-and-saucer emblem between two wreaths. A tall photo lifts the
// face and lettering and enlarges the emblem.
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

#include "main/modelkit/Model.h"
#include "main/keepsakes/dioramas/vista/DioramaParts.h"
#include "main/keepsakes/dioramas/vista/PropDetail.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"

namespace qv {

using namespace diorama;

namespace {

// Bold italic Palatino where the font database has it, else the bold system font; the
// lettering is fitted to the face, so only the letterforms differ. Without a GUI application
// there is no font database, and the text comes out empty.
QFont letteringFont() {
    QFont font;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (QFontDatabase::hasFamily("Palatino")) {
            font = QFont("Palatino");
            font.setItalic(true);
        } else {
            font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        }
    }
    font.setBold(true);
    font.setPointSizeF(36);
    return font;
}

}  // namespace

void PropFit::board(Model& model) const {
    const double L = heightToWidth_ ? clampSafe(*heightToWidth_ - 1, 0.0, 0.72) : 0;
    const double Z = 0.72 * L;                              // how far the face rises
    const double F = 0.46 * proportion_ + 0.34 + 0.28 * L;  // face height
    const double B = 0.551 + Z;                             // face bottom
    const double P = B + F - 0.1;                           // post height

    for (int s : {-1, 1}) {
        const double x = 0.38 * s;
        addPart(model, partBox(0.094, 0.066, 0.58, 0.006), prop::darkWood, {x, 0.033, -0.03});
        addPart(model, partBox(0.07, P, 0.074), prop::wood, {x, 0.5 * P + 0.035, -0.102});
        model.beam({x, 0.048, -0.287}, {x, 0.4, -0.125}, 0.045, prop::wood);
    }
    for (double y : {0.267, P - 0.02}) {
        addPart(model, partBox(0.91, 0.071, 0.045, 0.006), prop::darkWood, {0, y, -0.15});
        for (double x : {-0.38, 0.38}) {
            addPart(model, cylinder(0.018, 0.016), prop::gilt, {x, y, -0.175},
                    {.euler = {.x = pi / 2}});
        }
    }
    model.beam({-0.34, 0.267, -0.143}, {0.34, P - 0.02, -0.143}, 0.052, prop::wood);
    addPart(model, partBox(1, 0.65 + Z, 0.13, 0.054), trim_, {0, 0.504 + Z / 2, 0});
    addPart(model, partBox(1.06, F, 0.172, 0.077), paint_, {0, B + F / 2, 0});
    for (int i = -2; i <= 2; ++i) {
        addPart(model, cylinder(0.103, 0.162), paint_, {0.202 * i, 0.586 + Z, 0},
                {.euler = {.x = pi / 2}});
    }

    Model lettering = model.side(0);
    lettering.node()->setPosition({0, Z, 0});
    {
        // Fitted by the glyphs' own box and centred on (0, 0.56 F + 0.55).
        auto text = addPart(lettering, scene::Geometry::text("Caf\u00e9", 1.7, letteringFont()),
                            prop::cream, {0, 0.56 * F + 0.55, 0.088});
        const auto box = text->geometry()->bounds().value_or(scene::Bounds{});
        const double k =
            detail::prop::letteringScale(box.max.x - box.min.x, box.max.y - box.min.y, F);
        text->setScale({k, k, k});
        geo::Vec3d p = text->position();
        p.x -= k * (box.min.x + box.max.x) / 2;
        p.y -= k * (box.min.y + box.max.y) / 2;
        text->setPosition(p);
    }
    addPart(lettering, partBox(0.73, 0.012, 0.013, 0.0018), prop::gilt, {0, 0.2 * F + 0.55, 0.086});
    for (double x : {-0.4, 0.4}) {
        addPart(lettering, sphere(0.023), prop::gilt, {x, 0.56 * F + 0.55, 0.088});
    }

    Model emblem = model.side(0);
    emblem.node()->setScale({1 + 0.28 * L, 1 + 0.28 * L, 1});
    emblem.node()->setPosition({0, Z / 2 - 0.347 * 0.28 * L, 0});
    addPart(emblem, torus(0.047, 0.014), prop::cream, {0.117, 0.35, 0.087},
            {.euler = {.x = pi / 2}});
    addPart(emblem, cone(0.123, 0.081, 0.124), prop::cream, {0, 0.346, 0.087},
            {.scale = {.z = 0.47}});
    addPart(emblem, cylinder(0.106, 0.009), 0x522F21, {0, 0.409, 0.088}, {.scale = {.z = 0.45}});
    addPart(emblem, cylinder(0.16, 0.02), prop::cream, {0, 0.275, 0.088}, {.scale = {.z = 0.45}});
    for (double x0 : {-0.3, 0.3}) {
        addPart(emblem, torus(0.066, 0.032), 0xBC6044, {x0, 0.347, 0.073},
                {.euler = {.x = pi / 2}});
        addPart(emblem, torus(0.066, 0.024), 0xF79BA0, {x0, 0.347, 0.091},
                {.euler = {.x = pi / 2}});
        for (int i = 0; i < 6; ++i) {
            const double a = i * pi / 3;
            addPart(emblem, sphere(0.011), prop::cream,
                    {x0 + 0.065 * std::cos(a), 0.347 + 0.065 * std::sin(a), 0.114});
        }
    }
}

}  // namespace qv
