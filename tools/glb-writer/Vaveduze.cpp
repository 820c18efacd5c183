/*
 * Builds a robot figure out of simple solids. The small helpers make a solid with one material and
 * hang it in the tree; leg and arm use them for a limb, mirrored by a sign, and vaveduzeModel puts
 * the whole together. Positions are relative to the parent group, so moving or turning a group
 * carries everything below it. The parts are placed to touch or overlap slightly, so a changed
 * size usually calls for a changed position next to it.
 */
#include "tools/glb-writer/Vaveduze.h"

#include <QImage>
#include <cmath>
#include <numbers>

#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"

namespace qv::glbwriter {

namespace {

using scene::Geometry;
using scene::Node;

constexpr double kPi = std::numbers::pi;

// Takes the colour as 0xRRGGBB: 0x2C5DA8 splits into 44, 93 and 168, each divided by 255.
std::shared_ptr<scene::Material> paint(std::uint32_t rgb, double metalness, double roughness) {
    auto m = scene::Material::make();
    m->lightingModel = scene::LightingModel::lambert;
    m->diffuse.set(scene::Color::sRGB(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                      (rgb & 0xFF) / 255.0));
    m->metalness.set(metalness);
    m->roughness.set(roughness);
    return m;
}

// One material object per colour, shared by all parts that use it; the writer knows materials by
// address and so writes each once.
struct Palette {
    std::shared_ptr<scene::Material> ivory = paint(0xE9E4D4, 0.0, 0.55);
    std::shared_ptr<scene::Material> blue = paint(0x2C5DA8, 0.1, 0.5);
    std::shared_ptr<scene::Material> orange = paint(0xE8772E, 0.0, 0.5);
    std::shared_ptr<scene::Material> grey = paint(0x8A9099, 0.4, 0.45);
    std::shared_ptr<scene::Material> dark = paint(0x33363D, 0.3, 0.6);
    std::shared_ptr<scene::Material> visor = paint(0x63E2F2, 0.0, 0.2);
};

// The chest emblem: a ringed disc with a chevron on deep blue, drawn pixel by pixel so the
// file comes out the same on every run.
gfx::Image emblem() {
    constexpr int kSize = 128;
    QImage image(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Pixel centres mapped to -1..1: column 0 gives -0.992. v grows downwards, with the
            // rows.
            const double u = (x + 0.5) / kSize * 2 - 1, v = (y + 0.5) / kSize * 2 - 1;
            const double r = std::hypot(u, v);
            // Blue is the ground the shapes are painted on. It also shows in the gaps between
            // them: the chevron ends at 0.74, the ring runs from 0.78 to 0.9 and the corners start
            // beyond 0.95.
            QRgb c = qRgb(0x1B, 0x2F, 0x5E);
            if (r > 0.78 && r < 0.9) c = qRgb(0xE9, 0xE4, 0xD4);
            // A "V" chevron: two bands meeting at the bottom.
            const double band = std::abs(std::abs(u) * 1.1 - (0.55 - v) * 0.6);
            // The band's middle is at u = 0 for v = 0.55 and at |u| = 0.6 for v = -0.55. That
            // upper end lies 0.81 from the centre, so the radius limit trims the arms before they
            // reach the ring.
            if (r < 0.74 && v > -0.55 && v < 0.55 && band < 0.12) c = qRgb(0xE8, 0x77, 0x2E);
            if (std::hypot(u, v + 0.45) < 0.1) c = qRgb(0x63, 0xE2, 0xF2);
            // Stripes across the corners, outside the ring.
            if (r > 0.95 && (x / 8 + y / 8) % 2 == 0) c = qRgb(0xE8, 0x77, 0x2E);
            image.setPixel(x, y, c);
        }
    }
    return *gfx::Image::fromQImage(image);
}

// Like the helpers below, makes a new geometry at each call, so two equal parts share their
// material but not their mesh.
std::shared_ptr<Geometry> box(double w, double h, double l, double chamfer,
                              const std::shared_ptr<scene::Material>& m) {
    auto g = Geometry::make(scene::Box{w, h, l, chamfer, 3});
    g->setMaterials({m});
    return g;
}

std::shared_ptr<Geometry> cylinder(double r, double h, const std::shared_ptr<scene::Material>& m) {
    auto g = Geometry::make(scene::Cylinder{r, h, 24});
    g->setMaterials({m});
    return g;
}

std::shared_ptr<Geometry> sphere(double r, const std::shared_ptr<scene::Material>& m) {
    auto g = Geometry::make(scene::Sphere{r, 20});
    g->setMaterials({m});
    return g;
}

std::shared_ptr<Geometry> capsule(double r, double h, const std::shared_ptr<scene::Material>& m) {
    auto g = Geometry::make(scene::Capsule{r, h, 20, 6});
    g->setMaterials({m});
    return g;
}

// A part under `parent` at a position, optionally turned.
std::shared_ptr<Node> part(const std::shared_ptr<Node>& parent, const char* name,
                           std::shared_ptr<Geometry> g, geo::Vec3d at, geo::Vec3d euler = {}) {
    auto n = Node::make(std::move(g));
    n->setName(name);
    n->setPosition(at);
    if (euler != geo::Vec3d{}) n->setEulerAngles(euler);
    parent->addChild(n);
    return n;
}

// A node without geometry, used as a joint: its children turn about its origin.
std::shared_ptr<Node> group(const std::shared_ptr<Node>& parent, const char* name, geo::Vec3d at,
                            geo::Vec3d euler = {}) {
    auto n = Node::make();
    n->setName(name);
    n->setPosition(at);
    if (euler != geo::Vec3d{}) n->setEulerAngles(euler);
    parent->addChild(n);
    return n;
}

// side is +1 for the figure's left (+x), -1 for its right.
void leg(const std::shared_ptr<Node>& hips, const char* name, double side, const Palette& p) {
    const auto leg = group(hips, name, {side * 0.028, -0.012, 0});
    part(leg, "hip joint", sphere(0.014, p.dark), {0, 0, 0});
    part(leg, "thigh", capsule(0.0155, 0.06, p.grey), {0, -0.035, 0});
    // The quarter turn about z lays the cylinder across the leg, along x, like a hinge pin.
    part(leg, "knee", cylinder(0.014, 0.036, p.orange), {0, -0.068, 0.002}, {0, 0, kPi / 2});
    part(leg, "shin", box(0.036, 0.058, 0.042, 0.006, p.blue), {0, -0.1, 0});
    part(leg, "shin guard", box(0.028, 0.03, 0.006, 0.002, p.orange), {0, -0.094, 0.023});
    part(leg, "ankle", sphere(0.011, p.dark), {0, -0.128, 0});
    // The sole ends on the ground: hips at 0.16, leg at -0.012 and foot at -0.138 put its centre
    // at 0.01, and half its height of 0.02 brings it to 0. A change to any of these lifts or sinks
    // the figure.
    part(leg, "foot", box(0.044, 0.02, 0.074, 0.006, p.dark), {0, -0.138, 0.01});
}

void arm(const std::shared_ptr<Node>& torso, const char* name, double side, const Palette& p) {
    // The sign mirrors the turn as well as the offset, so both arms hang slightly away from the
    // body.
    const auto arm = group(torso, name, {side * 0.068, 0.026, 0}, {0, 0, side * 0.12});
    part(arm, "shoulder", sphere(0.02, p.orange), {0, 0, 0});
    part(arm, "shoulder pad", box(0.042, 0.018, 0.052, 0.006, p.ivory), {side * 0.006, 0.016, 0});
    part(arm, "upper arm", cylinder(0.011, 0.046, p.grey), {0, -0.034, 0});
    part(arm, "elbow", sphere(0.0125, p.dark), {0, -0.06, 0});
    // The group sits at the elbow's position, so the forearm bends there. The negative turn about
    // x, about 14 degrees, swings the hand forward, towards +z, and needs no mirroring.
    const auto forearm = group(arm, "forearm", {0, -0.06, 0}, {-0.25, 0, 0});
    part(forearm, "forearm plate", box(0.03, 0.05, 0.032, 0.006, p.ivory), {0, -0.028, 0});
    part(forearm, "hand", box(0.022, 0.022, 0.024, 0.007, p.dark), {0, -0.064, 0});
}

}  // namespace

std::shared_ptr<scene::Node> vaveduzeModel() {
    const Palette p;
    // Kept out of the palette because its diffuse is an image, not a colour.
    auto chestPlate = scene::Material::make();
    chestPlate->lightingModel = scene::LightingModel::lambert;
    chestPlate->diffuse.set(emblem());
    chestPlate->metalness.set(0.0);
    chestPlate->roughness.set(0.4);

    // writeGLB leaves out the root it is given, so this empty holder is what lets the named figure
    // node reach the file.
    auto holder = Node::make();
    auto figure = group(holder, "Vaveduze", {0, 0, 0});

    const auto hips = group(figure, "hips", {0, 0.16, 0});
    part(hips, "pelvis", box(0.085, 0.03, 0.05, 0.006, p.dark), {0, 0, 0});
    leg(hips, "leg left", 1, p);
    leg(hips, "leg right", -1, p);

    const auto torso = group(figure, "torso", {0, 0.215, 0});
    part(torso, "waist", cylinder(0.028, 0.03, p.grey), {0, -0.04, 0});
    part(torso, "chest", box(0.105, 0.075, 0.062, 0.01, p.blue), {0, 0, 0});
    auto plate = box(0.064, 0.044, 0.006, 0.002, chestPlate);
    // The chest's front is at 0.031 and the plate spans 0.030 to 0.036: slightly sunk in, so no
    // faces coincide there, and standing out by 0.005.
    part(torso, "chest plate", plate, {0, 0.006, 0.033});
    part(torso, "collar", cylinder(0.022, 0.01, p.grey), {0, 0.042, 0});
    // The pack is 0.028 deep, so its front lies at -0.031, exactly on the back of the chest.
    const auto pack = group(torso, "backpack", {0, 0.006, -0.045});
    part(pack, "pack", box(0.07, 0.056, 0.028, 0.006, p.grey), {0, 0, 0});
    part(pack, "thruster left", cylinder(0.009, 0.03, p.dark), {0.02, -0.036, -0.004});
    part(pack, "thruster right", cylinder(0.009, 0.03, p.dark), {-0.02, -0.036, -0.004});
    arm(torso, "arm left", 1, p);
    arm(torso, "arm right", -1, p);

    const auto head = group(torso, "head", {0, 0.06, 0});
    part(head, "neck", cylinder(0.011, 0.016, p.grey), {0, -0.012, 0});
    part(head, "helmet", box(0.054, 0.04, 0.05, 0.012, p.ivory), {0, 0.008, 0});
    // Reaches from 0.020 to 0.028, while the helmet ends at 0.025, so the visor stands out by
    // 0.003.
    part(head, "visor", box(0.044, 0.011, 0.008, 0.003, p.visor), {0, 0.01, 0.024});
    // The crest's top is at 0.215 + 0.06 + 0.031 + 0.007 = 0.313 above the ground.
    part(head, "crest", box(0.006, 0.014, 0.036, 0.002, p.orange), {0, 0.031, -0.002});
    part(head, "ear left", cylinder(0.01, 0.008, p.orange), {0.029, 0.008, 0}, {0, 0, kPi / 2});
    part(head, "ear right", cylinder(0.01, 0.008, p.orange), {-0.029, 0.008, 0}, {0, 0, kPi / 2});
    // Mounted on the left of the head and turned by a negative angle about z, so it leans
    // outwards, towards +x.
    const auto antenna = group(head, "antenna", {0.02, 0.026, -0.01}, {0, 0, -0.2});
    part(antenna, "mast", cylinder(0.0018, 0.022, p.grey), {0, 0.011, 0});
    part(antenna, "tip", sphere(0.0035, p.orange), {0, 0.023, 0});
    return holder;
}

}  // namespace qv::glbwriter
