/*
 * Builds the seated and the armoured figure by hanging scaled spheres and turned shells below the
 * sculpture's body node. Proportions are fixed; the casting varies only the materials derived from
 * its metal colour, the head scale, and the seated figure's raised side and flowers. Mirrored
 * parts come from loops over −1 and 1 that multiply x and the sideways angles. Both figure methods
 * add to the same body, so one Sculpture takes a single call of one of them.
 */
#include <cmath>
#include <numbers>

#include "main/keepsakes/objects/StatueDetail.h"
#include "platform/scene/Geometry.h"

// The two figures, part by part. Lengths are in the body's units: the pedestal stands on y = 0
// and the figures reach about y = 1.

namespace qv::StatueSculpture::detail {

// Needs raisedHand to be exactly 1 or −1: rh is compared with E to pick the raised arm, and
// multiplied into positions and tilts to mirror the hands, fingers and drapes.
void Sculpture::seated() {
    const double rh = fit_.raisedHand;
    turn(body_, shadow_, {{0, 0.428f}, {0.028f, 0.455f}, {0.084f, 0.426f}, {0.106f, 0.392f}}, 0.82);
    turn(body_, metal_,
         {{0.088f, 0.298f},
          {0.2f, 0.346f},
          {0.31f, 0.31f},
          {0.48f, 0.284f},
          {0.566f, 0.291f},
          {0.61f, 0.268f},
          {0.665f, 0.18f},
          {0.685f, 0.115f},
          {0.755f, 0.092f}},
         0.805);
    for (double E : {-1.0, 1.0}) {
        const bool raised = E == rh;
        sphere(32, {0.291, 0.126, 0.257}, {0.205 * E, 0.196, 0.105}, metal_);
        sphere(32, {0.116, 0.172, 0.158}, {0.278 * E, 0.492, 0}, metal_, {0, 0, 0.31 * E});
        const double a = raised ? 0.329 : 0.213, b = raised ? -0.13 : -0.81;
        sphere(32, {0.117, 0.113, 0.205}, {a * E, 0.366, 0.172}, metal_, {0, b * E, 0});
        for (int i = 0; i < 4; ++i) {
            // Each forearm is four overlapping spheres stepping forward from z 0.239 to 0.332
            // while thinning from 0.119 to 0.0818. The raised one keeps x at 0.322 and ends under
            // its palm; the resting one moves inwards from 0.198 to 0.105, towards the hand in the
            // lap.
            const double s = 0.119 - 0.4 * (0.031 * i);
            const double x = raised ? 0.322 : 0.198 - 0.031 * i;
            sphere(s < 0.035 ? 10 : 32, {s, s, 0.043}, {x * E, 0.364, 0.239 + 0.031 * i}, metal_,
                   raised ? geo::Vec3d{} : geo::Vec3d{0, -0.72 * E, 0});
        }
    }
    sphere(32, {0.127, 0.045, 0.072}, {-0.012 * rh, 0.352, 0.337}, metal_);
    sphere(32, {0.079, 0.116, 0.046}, {0.318 * rh, 0.508, 0.329}, metal_);
    constexpr double fingerHeights[4] = {0.072, 0.09, 0.09, 0.072};
    constexpr double fingerXs[4] = {0.2625, 0.2995, 0.3365, 0.3735};
    constexpr double fingerTilts[4] = {0.096, 0.032, -0.032, -0.096};
    for (int k = 0; k < 4; ++k) {
        sphere(10, {0.021, fingerHeights[k], 0.023}, {fingerXs[k] * rh, 0.627, 0.329}, metal_,
               {0, 0, fingerTilts[k] * rh});
    }
    sphere(10, {0.026, 0.068, 0.028}, {0.241 * rh, 0.539, 0.349}, metal_, {0, 0, 0.44 * rh});
    for (int k = 0; k < 3; ++k) {
        // The profile's heights are relative to the shell's own node, so after the lift each fold
        // tilts about its own centre, not about the pedestal.
        auto drape = turn(body_, metal_, {{-0.026f, 0.257f}, {0, 0.307f}, {0.02f, 0.27f}}, 0.82);
        drape->setPosition({0, 0.439 + 0.04 * k, 0});
        drape->setEulerAngles({0, 0, 0.31 * rh});
    }
    auto face = head(0.821);
    face->setEulerAngles({0.1, 0, 0});
    turn(face, metal_,
         {{-0.145f, 0.055f},
          {-0.118f, 0.102f},
          {-0.059f, 0.151f},
          {0.016f, 0.163f},
          {0.067f, 0.155f},
          {0.109f, 0.113f},
          {0.132f, 0.062f}},
         1.04);
    headFeatures(face);
    // The check is required: flowers() indexes the colours without testing for an empty list.
    if (!fit_.flowers.empty()) flowers();
}

void Sculpture::headFeatures(const std::shared_ptr<scene::Node>& head) {
    for (double e : {-1.0, 1.0}) {
        sphere(10, {0.029, 0.079, 0.037}, {0.161 * e, -0.031, 0}, metal_, {}, head);
        sphere(10, {0.012, 0.048, 0.011}, {0.172 * e, -0.023, 0.026}, shadow_, {}, head);
        sphere(32, {0.044, 0.005, 0.012}, {0.061 * e, -0.019, 0.152}, shadow_,
               {0, 0.39 * e, 0.083 * e}, head);
        sphere(32, {0.044, 0.009, 0.012}, {0.061 * e, 0.01, 0.152}, edge_, {0, 0.39 * e, 0.083 * e},
               head);
    }
    sphere(10, {0.024, 0.049, 0.027}, {0, -0.033, 0.164}, metal_, {}, head);
    sphere(32, {0.041, 0.006, 0.013}, {0, -0.085, 0.137}, shadow_, {}, head);
    sphere(10, {0.031, 0.008, 0.014}, {0, -0.095, 0.129}, edge_, {}, head);
    sphere(10, {0.01, 0.01, 0.01}, {0, 0.033, 0.17}, edge_, {}, head);
    sphere(32, {0.169, 0.108, 0.173}, {0, 0.053, -0.009}, shadow_, {}, head);
    // Curls in seven rows from the crown's edge to its top: 24, 23, 21, 17, 12, 6 and 1.
    for (int i = 0; i < 7; ++i) {
        // Row i lies 15° × i up the dome, and its count follows the cosine to keep the spacing
        // even: row 2 gives 24 × 0.866 = 20.8, so 21 curls.
        const double alpha = i * std::numbers::pi / 12, c = std::cos(alpha);
        const double rho = 0.17 * c;
        auto n = int(std::round(24 * c));
        // The top row's cosine is practically 0 and would round to no curl; one is forced, and rho
        // near 0 puts it on the axis.
        if (n < 2) n = 1;
        // Half a step of phase per row staggers neighbouring rows; whole steps merely renumber the
        // curls.
        const double phase = i / 2.0, h = 0.129 * std::sin(alpha) + 0.033;
        for (int j = 0; j < n; ++j) {
            const double phi = 2 * std::numbers::pi * (j + phase) / n;
            // The cosine of phi lifts a row's front and lowers its back, less so towards the top:
            // row 0 runs from about 0.069 in front to −0.003 behind.
            sphere(10, {0.025, 0.023, 0.025},
                   {rho * std::sin(phi), h + 0.21 * rho * c * std::cos(phi),
                    rho * std::cos(phi) - 0.007},
                   shadow_, {}, head);
        }
    }
}

void Sculpture::flowers() {
    auto leaf = paint({63, 86, 42});
    sphere(32, {0.113, 0.104, 0.061}, {-0.289, 0.19, 0.332}, leaf);
    sphere(32, {0.113, 0.104, 0.061}, {0.289, 0.19, 0.332}, leaf);
    const auto n = fit_.flowers.size();
    for (std::size_t k = 0; k < 32; ++k) {
        // Spreads 32 picks evenly over the scan-ordered colours, whatever their number: 320
        // entries give every tenth, 8 give each one four times.
        auto blossom = paint(fit_.flowers[k * n / 32]);
        // Even k goes to the left mound, odd k to the right. Cycling radii and steps of 2.4
        // radians scatter the blossoms without random numbers, so equal castings give equal
        // models; z falls as r grows, rounding the mound.
        const double r = 0.015 * double(k % 7), o = k % 2 == 0 ? -0.289 : 0.289;
        const geo::Vec3d centre{r * std::cos(2.4 * double(k)) + o,
                                r * std::sin(2.4 * double(k)) + 0.19, 0.397 - 0.49 * r};
        for (double turn : {0.0, std::numbers::pi / 3, 2 * std::numbers::pi / 3}) {
            sphere(10, {0.013, 0.031, 0.021}, centre, blossom, {0, 0, turn});
        }
        sphere(10, {0.011, 0.011, 0.008}, centre + geo::Vec3d{0, 0, 0.018}, edge_);
    }
}

void Sculpture::armored() {
    const geo::Vec3f m = fit_.metal;
    auto dark = paint(0.14f * m);
    auto patina = paint(m * geo::Vec3f{0.39f, 0.85f, 0.74f});
    auto gold = paint({205, 159, 82});

    turn(body_, shadow_,
         {{0, 0.36f}, {0.03f, 0.38f}, {0.15f, 0.34f}, {0.21f, 0.245f}, {0.33f, 0.22f}}, 1);
    for (int b = 0; b < 14; ++b) {
        const double theta = b * std::numbers::pi / 7;
        auto block = scene::Geometry::box(0.145, 0.134, 0.043, 0.012);
        block->setMaterials({metal_});
        auto node = scene::Node::make(block);
        node->setPosition({0.35 * std::sin(theta), 0.083, 0.35 * std::cos(theta)});
        node->setEulerAngles({0, theta, 0});
        body_->addChild(node);
        sphere(10, {0.021, 0.021, 0.021}, {0.377 * std::sin(theta), 0.083, 0.377 * std::cos(theta)},
               shadow_);
    }
    turn(body_, metal_,
         {{0.19f, 0.16f},
          {0.245f, 0.263f},
          {0.32f, 0.342f},
          {0.45f, 0.39f},
          {0.515f, 0.374f},
          {0.58f, 0.316f},
          {0.625f, 0.215f},
          {0.635f, 0.134f}},
         0.92);
    turn(body_, shadow_, {{0.617f, 0.137f}, {0.65f, 0.144f}, {0.669f, 0.103f}, {0.8f, 0.096f}}, 1);
    for (int k = 0; k < 4; ++k) {
        const float f = 0.669f + 0.028f * float(k);
        turn(body_, metal_, {{f, 0.098f}, {f + 0.008f, 0.115f}, {f + 0.02f, 0.108f}}, 1);
    }
    for (double s : {-1.0, 1.0}) {
        sphere(32, {0.1, 0.17, 0.139}, {0.39 * s, 0.34, 0}, shadow_);
        sphere(32, {0.154, 0.147, 0.187}, {0.368 * s, 0.453, 0}, metal_);
        for (int i = 0; i < 7; ++i) {
            const double a = i * std::numbers::pi / 6;
            sphere(10, {0.012, 0.012, 0.012},
                   {(0.368 + 0.149 * std::sin(a)) * s, 0.429, 0.182 * std::cos(a)}, edge_);
        }
    }
    sphere(32, {0.048, 0.042, 0.013}, {0, 0.439, 0.355}, gold);
    sphere(32, {0.174, 0.137, 0.07}, {0, 0.428, -0.308}, shadow_);
    for (int g = -2; g <= 2; ++g) {
        // The square brings the outer strips 0.01 nearer the body than the middle one, rounding
        // the stack.
        sphere(32, {0.118, 0.009, 0.012}, {0, 0.424 + 0.036 * g, -0.376 + 0.0025 * g * g}, metal_);
    }
    auto helmet = head(0.852);
    helmet->setEulerAngles({0.16, -0.25, 0.2});
    turn(helmet, metal_,
         {{-0.125f, 0.061f},
          {-0.092f, 0.133f},
          {-0.027f, 0.184f},
          {0.055f, 0.182f},
          {0.105f, 0.144f},
          {0.133f, 0.08f},
          {0.14f, 0.02f}},
         0.95);
    // The eye pieces, the left one smaller.
    for (double a : {-1.0, 1.0}) {
        auto holder = scene::Node::make();
        const double size = a < 0 ? 0.68 : 1;
        // The quarter turn about x points the holder's y axis forward, so heights in the parts
        // below become depth, and the later ones sit further out. Scaling only x and z narrows the
        // smaller piece without shortening it.
        holder->setScale({size, 1, size});
        holder->setPosition({0.077 * a, -0.025, 0.119});
        holder->setEulerAngles({std::numbers::pi / 2, 0, 0});
        helmet->addChild(holder);
        turn(holder, metal_,
             {{-0.04f, 0.086f}, {0.054f, 0.098f}, {0.091f, 0.093f}, {0.096f, 0.084f}}, 1);
        turn(holder, dark, {{0.095f, 0.079f}, {0.1f, 0.077f}}, 1);
        sphere(32, {0.043, 0.009, 0.043}, {0, 0.101, 0}, metal_, {}, holder);
        sphere(10, {0.032, 0.009, 0.032}, {0, 0.108, 0}, dark, {}, holder);
    }
    for (int j = 0; j < 22; ++j) {
        // The blossoms' scatter again, on the +x shoulder only; at the largest d, 0.056, a patch
        // sits about 0.018 lower.
        const double d = 0.014 * (j % 5);
        sphere(10, {0.031, 0.024, 0.029},
               {0.354 + d * std::cos(2.4 * j), 0.596 - 0.33 * d, 0.015 + d * std::sin(2.4 * j)},
               patina);
    }
}

}  // namespace qv::StatueSculpture::detail
