// The postcard keepsake: the photo on a card in a walnut stand, and the card's drawn back.

#include "main/keepsakes/objects/PostcardModel.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "main/modelkit/Finish.h"
#include "main/modelkit/Parts.h"
#include "main/cutout/SceneSample.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/FlippedDrawing.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"

namespace qv::PostcardModel {

namespace {

constexpr std::uint32_t defaultAccent = 0x597779;

QColor rgb(int r, int g, int b, double alpha = 1) {
    QColor c(r, g, b);
    c.setAlphaF(float(alpha));
    return c;
}

// The title face, or the system font when it is not installed.
QFont titleFont() {
    QFont font("Baskerville");
    font.setWeight(QFont::DemiBold);
    // QFont keeps the requested name even when the face is missing; QFontInfo tells which family
    // was really matched.
    if (QFontInfo(font).family() == "Baskerville") return font;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

// Without a finish the material keeps its defaults apart from the colour.
std::shared_ptr<scene::Material> colored(std::int64_t color, std::optional<Finish> finish) {
    auto material = scene::Material::make();
    material->diffuse.set(srgbColor(color));
    if (finish) finish->apply(*material);
    return material;
}

std::shared_ptr<scene::Node> placed(std::shared_ptr<scene::Geometry> geometry,
                                    std::shared_ptr<scene::Material> material,
                                    const geo::Vec3d& position) {
    // Replaces the geometry's whole material list, so each call needs a geometry of its own.
    geometry->setMaterials({std::move(material)});
    auto node = scene::Node::make(std::move(geometry));
    node->setPosition(position);
    return node;
}

// An unlit plane; images on it are mipmapped and filtered anisotropically, so the card reads
// well at a slant.
std::shared_ptr<scene::Node> plane(std::string name, double width, double height,
                                   const scene::MaterialProperty::Contents& contents,
                                   const geo::Vec3d& position) {
    auto material = scene::Material::make();
    // Constant lighting shows the contents in their own colours, whatever the scene's lights.
    material->lightingModel = scene::LightingModel::constant;
    material->diffuse.contents = contents;
    material->diffuse.mipFilter = scene::FilterMode::linear;
    material->diffuse.maxAnisotropy = 8;
    auto node = placed(scene::Geometry::plane(width, height), material, position);
    node->setName(std::move(name));
    return node;
}

std::shared_ptr<scene::Node> stand(double cardWidth) {
    // The minimum depth takes over for cards narrower than about 1.68, such as portrait photos, so
    // that the stand doesn't become too shallow for them.
    const double W = 0.76 * cardWidth, D = std::max(0.38 * cardWidth, 0.64);
    // Two blocks of depth r leave a groove of 0.056 between them for the card, whose body is 0.036
    // thick. For D = 0.64, r is 0.292 and the inner faces lie at z = ±0.028.
    const double r = (D - 0.056) / 2;
    auto node = scene::Node::make();
    node->setName("Walnut stand");
    auto box = [&](double w, double h, double l, double chamfer, std::int64_t color,
                   std::optional<Finish> finish, const geo::Vec3d& at) {
        auto geometry = scene::Geometry::box(w, h, l, chamfer);
        geometry->as<scene::Box>()->chamferSegmentCount = 6;
        node->addChild(placed(geometry, colored(color, finish), at));
    };
    box(W - 0.06, 0.024, D - 0.06, 0.009, 0x322923, std::nullopt, {0, 0.012, 0});
    box(W - 0.02, 0.14, D - 0.02, 0.017, 0x603923, Finish::maple, {0, 0.094, 0});
    // The groove's floor: its top at 0.1765 is just under the card's lower edge at 0.177, while
    // the blocks on either side rise to 0.205 and hide the card's foot.
    box(W - 0.02, 0.013, 0.09, 0.004, 0x352216, Finish::maple, {0, 0.17, 0});
    box(W, 0.18, r, 0.023, 0x965933, Finish::maple, {0, 0.115, -(D - r) / 2});
    box(W, 0.18, r, 0.023, 0x965933, Finish::maple, {0, 0.115, (D - r) / 2});
    // A dark backing 0.012 larger than the brass plate each way, so it frames the plate by 0.006.
    // The plate's front stands 0.0035 further out.
    box(0.31 * W, 0.068, 0.012, 0.005, 0x583318, Finish::maple, {0, 0.115, D / 2 - 0.004});
    box(0.31 * W - 0.012, 0.056, 0.011, 0.005, 0xD5A25B, Finish::brass, {0, 0.115, D / 2});
    return node;
}

}  // namespace

std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture) {
    if (!pixels.validShape()) return nullptr;
    const auto image = rgbaImage(pixels.rgba, pixels.width, pixels.height);
    if (!image) return nullptr;

    // The card takes its size from the texture and only its accent colour from the pixel grid. A
    // 1500 × 1000 texture gives a face of 2.2 × 1.467, a margin of 0.081 and a card of about 2.36
    // × 1.63.
    const double s = 2.2 / double(std::max(texture.width(), texture.height()));
    const double faceWidth = double(texture.width()) * s, faceHeight = double(texture.height()) * s;
    const double m = 0.055 * std::min(faceWidth, faceHeight);
    const double cardWidth = faceWidth + 2 * m, cardHeight = faceHeight + 2 * m;
    const auto sample = SceneSample::make(*image);
    // Drawn before any node is made, so a failure leaves nothing half built.
    const auto back = reverse(cardWidth, cardHeight, sample ? sample->accent : defaultAccent);
    if (!back) return nullptr;

    auto root = scene::Node::make();
    root->setName("Postcard");
    root->addChild(stand(cardWidth));

    auto card = scene::Node::make();
    card->setPosition({0, 0.177, 0.005});
    auto angles = card->eulerAngles();
    // The card node's origin is at the card's lower edge, so this turn of 9° leans it back about
    // that edge and keeps its foot in the groove.
    angles.x = -std::numbers::pi / 20;
    card->setEulerAngles(angles);
    root->addChild(card);
    // The card's parts are centred half its height up.
    const double y = cardHeight / 2;
    auto body = scene::Geometry::box(cardWidth, cardHeight, 0.036, 0.012);
    body->as<scene::Box>()->chamferSegmentCount = 5;
    auto paper = scene::Material::make();
    paper->lightingModel = scene::LightingModel::lambert;
    paper->diffuse.set(srgbColor(0xF7F1E3));
    card->addChild(placed(body, paper, {0, y, 0}));
    // The layers step outwards by 0.001 from the body's front at z = 0.018, which keeps their
    // surfaces from flickering through one another. The keyline shows as a border of 0.006 around
    // the photo.
    card->addChild(plane("Keyline", faceWidth + 0.012, faceHeight + 0.012, srgbColor(0xB4A997),
                         {0, y, 0.019}));
    card->addChild(plane("Front", faceWidth, faceHeight, texture, {0, y, 0.02}));
    auto backPlane = plane("Back", cardWidth - 0.024, cardHeight - 0.024, *back, {0, y, -0.019});
    // Half a turn makes the plane face backwards and keeps its lettering the right way round when
    // seen from behind.
    backPlane->setEulerAngles({0, std::numbers::pi, 0});
    card->addChild(backPlane);
    return root;
}

std::optional<gfx::Image> reverse(double width, double height, std::uint32_t accent) {
    // The cast gives null both without an application and with one that has no GUI; the fonts used
    // for the title need a QGuiApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
    const double longer = std::max(width, height);
    // Written as a negated test so that NaN fails too, as a card size computed from an empty
    // texture would be.
    if (!(width > 0 && height > 0 && std::isfinite(longer))) return std::nullopt;
    // A card of 2.361 × 1.628 becomes 1536 × 1059 pixels.
    const double W = std::round(width * 1536 / longer), H = std::round(height * 1536 / longer);
    auto context = gfx::BitmapContext::create(std::int64_t(W), std::int64_t(H));
    if (!context) return std::nullopt;
    const double k = std::min(W, H);

    const QColor paper = rgb(245, 239, 224), ink = rgb(113, 86, 64), rules = rgb(156, 130, 101);
    const QColor stampShade = rgb(83, 62, 50), postmark = rgb(84, 63, 50, 0.72);
    {
        // This scope ends the drawing and its painter before the image is taken from the context.
        // Heights are counted from the bottom edge, so H minus a distance lies near the top.
        gfx::FlippedDrawing drawing(*context);
        QPainter& p = drawing.painter();
        p.fillRect(QRectF(0, 0, W, H), paper);

        // The smaller limit wins, so the title fits both wide and tall cards: 1536 × 1059 gives
        // min(92.2, 79.4) = 79.4. If the title can't be drawn, the whole back is given up.
        const double size = std::min(0.06 * W, 0.075 * H);
        if (!drawing.centredLine("POST CARD", titleFont(), size, 0.15 * size, ink, W / 2,
                                 H - 0.135 * k))
            return std::nullopt;

        QPainterPath lines;
        auto line = [&](double x0, double y0, double x1, double y1) {
            lines.moveTo(x0, y0);
            lines.lineTo(x1, y1);
        };
        // The divider, then four address lines on the right half and two short lines at the lower
        // left, gathered in one path and stroked together.
        line(0.5 * W, 0.13 * H, 0.5 * W, 0.77 * H);
        for (const double y : {0.18, 0.28, 0.38, 0.48}) line(0.56 * W, y * H, 0.93 * W, y * H);
        line(0.075 * W, 0.74 * H, 0.205 * W, 0.74 * H);
        line(0.075 * W, 0.72 * H, 0.15 * W, 0.72 * H);
        p.strokePath(lines, gfx::FlippedDrawing::stroke(rules, 0.004 * k));

        // The stamp, drawn in a unit box 1 wide and 1.18 high.
        const double side = std::min(0.185 * W, 0.26 * H);
        // Move first, then scale: the offset is in pixels, and everything drawn after it, pen
        // widths included, is in stamp widths. The transform stays on until the end of the block,
        // so anything measured in pixels has to come before it.
        p.translate(0.95 * W - side, H - 0.08 * k - 1.18 * side);
        p.scale(side, side);
        // The accent blended linearly 36 % of the way to the stamp's shade.
        auto blend = [](std::uint32_t from, int to) {
            return float(double(from) / 255 + (double(to) / 255 - double(from) / 255) * 0.36);
        };
        p.fillRect(QRectF(0, 0, 1, 1.18),
                   QColor::fromRgbF(blend(accent >> 16, stampShade.red()),
                                    blend((accent >> 8) & 0xFF, stampShade.green()),
                                    blend(accent & 0xFF, stampShade.blue())));

        p.setPen(Qt::NoPen);
        p.setBrush(paper);
        const double perforations[][2] = {
            {0.02, 0.029}, {0.12, 0.147}, {0.22, 0.265}, {0.32, 0.383}, {0.42, 0.501},
            {0.52, 0.619}, {0.62, 0.737}, {0.72, 0.855}, {0.82, 0.973}, {0.92, 1.091}};
        for (const auto& [x, y] : perforations) {
            // Each dot is 0.06 across and centred on an edge of the stamp, so half of it bites
            // into the stamp in the paper's colour. The steps of 0.1 and 0.118 put ten dots on
            // every side.
            for (const QPointF corner :
                 {QPointF(x, -0.03), QPointF(-0.03, y), QPointF(x, 1.15), QPointF(0.97, y)})
                p.drawEllipse(QRectF(corner, QSizeF(0.06, 0.06)));
        }
        p.setPen(gfx::FlippedDrawing::stroke(paper, 0.022));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.095, 0.1, 0.81, 0.98));
        p.setPen(Qt::NoPen);
        p.setBrush(paper);
        p.drawEllipse(QRectF(0.57, 0.72, 0.2, 0.2));
        p.drawPolygon(
            QPolygonF({{0.14, 0.34}, {0.4, 0.75}, {0.58, 0.49}, {0.69, 0.59}, {0.86, 0.34}}),
            Qt::WindingFill);
        p.drawRect(QRectF(0.22, 0.24, 0.56, 0.035));

        // The postmark: two rings and three waves, each stroked on its own.
        p.setPen(gfx::FlippedDrawing::stroke(postmark, 0.028));
        // Without this the rings and waves would be filled with the paper colour and cover the
        // stamp.
        p.setBrush(Qt::NoBrush);
        // Both rings are centred on (−0.18, 0.31), left of the stamp, and the middle wave runs
        // through that height. The outer ring and the waves reach past x = 0 onto the stamp. The
        // ink is translucent, so separate strokes darken where they cross.
        p.drawEllipse(QRectF(-0.475, 0.015, 0.59, 0.59));
        p.drawEllipse(QRectF(-0.56, -0.07, 0.76, 0.76));
        for (const double y : {0.19, 0.31, 0.43}) {
            QPainterPath wave;
            wave.moveTo(-0.92, y);
            wave.cubicTo(-0.48, y + 0.24, -0.03, y - 0.24, 0.41, y);
            p.drawPath(wave);
        }
    }
    return context->makeImage();
}

}  // namespace qv::PostcardModel
