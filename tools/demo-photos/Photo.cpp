/*
 * Builds a photograph from separate renders that share one camera: the surroundings, two shadow
 * masks and the lit model on its own. They are combined as float matrices, because the background
 * has to be defocused and then shaded before the sharp model is laid over it. Exposure, colour,
 * vignette, tone curve and noise follow in that order, then the JPEG is written and its EXIF data
 * added to the finished file. The silhouette function reuses the same placement and camera, so its
 * outline lines up with the photo.
 */
#include "tools/demo-photos/Photo.h"

#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <exiv2/exiv2.hpp>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "platform/scene/Camera.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Light.h"
#include "tools/demo-photos/Canvas.h"

namespace qv::demo {
namespace {

using NodePtr = std::shared_ptr<scene::Node>;

scene::Color srgb(cv::Vec3f c) {
    return scene::Color::sRGB(c[0], c[1], c[2]);
}

// Lit textures respond to the scene's lights; unlit ones show their own colours unchanged. Mipmaps
// and anisotropic filtering keep a texture steady where it is seen at a shallow angle, as the
// ground is towards the horizon.
std::shared_ptr<scene::Material> texturedMaterial(const cv::Mat& texture, bool lit, bool repeat) {
    auto m = scene::Material::make();
    m->lightingModel = lit ? scene::LightingModel::lambert : scene::LightingModel::constant;
    m->diffuse.set(toImage(texture));
    m->diffuse.mipFilter = scene::FilterMode::linear;
    m->diffuse.maxAnisotropy = 8;
    if (repeat) m->diffuse.wrapS = m->diffuse.wrapT = scene::WrapMode::repeat;
    return m;
}

// A rectangle given by its four corners (counter-clockwise seen from the side it faces) with
// texture coordinates stretched over it.
NodePtr quad(const std::array<geo::Vec3f, 4>& corners, const std::array<geo::Vec2f, 4>& uv,
             std::shared_ptr<scene::Material> material) {
    // The corner order decides the facing: the ground's corners in makePhoto give a normal along
    // +y, and listing them the other way round would turn it down, away from the lights.
    const geo::Vec3f n =
        geo::normalize(geo::cross(corners[1] - corners[0], corners[2] - corners[0]));
    scene::GeometryElement element;
    element.indices = {0, 1, 2, 0, 2, 3};
    auto geometry =
        scene::Geometry::custom({scene::GeometrySource::vertices({corners.begin(), corners.end()}),
                                 scene::GeometrySource::normals({n, n, n, n}),
                                 scene::GeometrySource::texcoords({uv.begin(), uv.end()})},
                                {element});
    geometry->setMaterials({std::move(material)});
    return scene::Node::make(geometry);
}

void addLight(scene::Node& root, scene::LightType type, cv::Vec3f color, double intensity,
              geo::Vec3d towards) {
    auto light = scene::Light::make(type);
    light->color = srgb(color);
    light->intensity = intensity;
    auto node = scene::Node::make();
    node->setLight(light);
    // The node is left at the origin, so looking at the point `towards` turns it along that
    // direction. The ambient light has no direction, and its vector is only a filler.
    node->look(towards);
    root.addChild(node);
}

void addLights(scene::Node& root, const Setting& s) {
    addLight(root, scene::LightType::ambient, s.ambient, s.ambientIntensity, {0, -1, 0});
    addLight(root, scene::LightType::directional, s.sun.color, s.sun.intensity, s.sun.towards);
    addLight(root, scene::LightType::directional, s.fill.color, s.fill.intensity, s.fill.towards);
}

// The model scaled to the setting's height, standing centred on the ground, turned by yaw.
NodePtr placed(const Setting& s, const NodePtr& model) {
    const auto box = model->boundingBox();
    // The lower limit keeps a model without height from dividing by zero.
    const double scale = s.height / std::max(1e-9, box.size().y);
    auto inner = scene::Node::make();
    inner->setScale({scale, scale, scale});
    const auto c = box.center();
    // The offset is applied after the scaling, so it is scaled too. A model from y = 0.1 to 0.6
    // with height 2 gets scale 4 and moves down by 0.4, which puts it at 0 to 2.
    inner->setPosition({-c.x * scale, -box.min.y * scale, -c.z * scale});
    inner->addChild(model);
    // The turn sits on an outer node, so the model rotates about its own centre line, already
    // moved to the origin, and not about the point it was modelled around.
    auto turn = scene::Node::make();
    turn->setEulerAngles({0, s.yaw, 0});
    turn->addChild(inner);
    return turn;
}

// A copy of the tree whose every part is drawn in flat black, for shadow masks.
NodePtr silhouetteOf(const NodePtr& model) {
    auto copy = model->clone();
    auto black = scene::Material::make();
    black->lightingModel = scene::LightingModel::constant;
    black->diffuse.set(scene::Color::sRGB(0, 0, 0));
    // Flattening can leave a triangle facing either way, so both sides have to be drawn for the
    // mask to have no holes.
    black->isDoubleSided = true;
    for (const auto& n : copy->hierarchy()) {
        if (!n->geometry()) continue;
        // Materials are set on a copy of the geometry, so that the blackening can't reach the
        // model that is rendered in colour later.
        auto g = n->geometry()->copy();
        g->setMaterials({black});
        n->setGeometry(g);
    }
    return copy;
}

// Flattens everything onto the ground along a direction (a planar projection, kept barely
// invertible so normals stay finite).
NodePtr projected(const NodePtr& tree, geo::Vec3d along) {
    geo::Mat4d m;
    // Shifts each point sideways in proportion to its height, to where its ray meets the ground.
    // With along = (1, -2, 0) the factor is 0.5, so a point 2 units up lands 1 unit along x. The
    // direction must have a vertical part, since it is the divisor.
    m(0, 1) = -along.x / along.y;
    m(1, 1) = 1e-4;
    m(2, 1) = -along.z / along.y;
    auto node = scene::Node::make();
    node->setTransform(m);
    node->addChild(tree);
    return node;
}

NodePtr cameraNode(const Setting& s, int width, int height) {
    auto camera = scene::Camera::make();
    camera->fieldOfView = s.fieldOfView;
    camera->zNear = 0.05;
    camera->zFar = 200;
    (void)width, (void)height;
    auto node = scene::Node::make();
    node->setCamera(camera);
    node->setPosition(s.eye);
    // Looking at the target aims from the node's current place, so the position has to be set
    // first.
    node->look(s.target);
    return node;
}

cv::Mat renderPass(render::Renderer& renderer, const scene::Node& root, const scene::Node& eye,
                   int width, int height) {
    auto image = renderer.render(root, eye, width, height, 4);
    // Turning a missing picture into an exception here lets the callers use each pass without
    // checking it.
    if (!image) throw std::runtime_error("the renderer gave no picture");
    return toMat(*image);
}

// Distance along the view ray of each image row (through the centre column) to what it sees:
// the ground, or the backdrop beyond it.
std::vector<double> rowDistances(const Setting& s, int height) {
    const geo::Vec3d forward = geo::normalize(s.target - s.eye);
    // The view must not point straight up or down, or this cross product vanishes and has no
    // direction to normalize.
    const geo::Vec3d right = geo::normalize(geo::cross(forward, geo::Vec3d{0, 1, 0}));
    const geo::Vec3d up = geo::cross(right, forward);
    const double tanHalf = std::tan(s.fieldOfView * std::numbers::pi / 360);
    std::vector<double> d(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Runs from the top edge to the bottom edge through pixel centres: with 4 rows the factors
        // are 0.75, 0.25, -0.25 and -0.75.
        const double v = (1 - 2 * (y + 0.5) / height) * tanHalf;
        const geo::Vec3d ray = geo::normalize(forward + up * v);
        double dist = std::numeric_limits<double>::infinity();
        // The ray has unit length, so this quotient is already a distance: an eye 1.5 up with
        // ray.y = -0.5 meets the ground after 3 units. A ray that meets neither ground nor wall
        // keeps infinity, which defocused turns into a blur of 26.
        if (ray.y < 0) dist = s.eye.y / -ray.y;
        const double wall = (s.eye.z + s.backdropDistance) / -ray.z;
        if (ray.z < 0) dist = std::min(dist, wall);
        d[std::size_t(y)] = dist;
    }
    return d;
}

// Depth of field: each row blurred by how far what it shows lies from the focus distance.
cv::Mat defocused(const cv::Mat& background, const std::vector<double>& distance, double focus,
                  double pixelScale) {
    // Blurring every row by its own amount would be slow, so a few whole-image levels are made and
    // neighbouring ones are mixed. The sigmas are pixels at a width of 4000 and are scaled to the
    // real width.
    const std::vector<double> sigmas{0, 2, 5, 10, 18, 30};
    std::vector<cv::Mat> levels;
    for (double sg : sigmas) levels.push_back(blurred(background, sg * pixelScale));
    cv::Mat out(background.size(), background.type());
    for (int y = 0; y < background.rows; ++y) {
        // With focus 4 and distance 8 this wants 13, which lies between levels 10 and 18, so t is
        // 0.375. Rows much nearer than the focus reach the cap of 30.
        const double want = std::min(30.0, 26.0 * std::abs(1 - focus / distance[std::size_t(y)]));
        std::size_t i = 0;
        while (i + 2 < sigmas.size() && sigmas[i + 1] < want) ++i;
        const double t = std::clamp((want - sigmas[i]) / (sigmas[i + 1] - sigmas[i]), 0.0, 1.0);
        // The row is a view into out, which already has the right size and type, so the mix lands
        // directly in the result.
        cv::addWeighted(levels[i].row(y), 1 - t, levels[i + 1].row(y), t, 0, out.row(y));
    }
    return out;
}

cv::Mat alphaOf(const cv::Mat& rgba) {
    cv::Mat a;
    cv::extractChannel(rgba, a, 3);
    return a;
}

void writeExif(const std::filesystem::path& file, const std::string& date, int width, int height) {
    // Opens the finished JPEG again and replaces its EXIF block with a new one. The integer casts
    // matter, because the assigned type decides the type of the stored tag.
    auto image = Exiv2::ImageFactory::open(file.string());
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Quorvel";
    exif["Exif.Image.Model"] = "Demo Camera";
    exif["Exif.Image.Orientation"] = std::uint16_t(1);
    exif["Exif.Image.Software"] = "quorvel demo-photos";
    exif["Exif.Image.DateTime"] = date;
    exif["Exif.Photo.DateTimeOriginal"] = date;
    exif["Exif.Photo.DateTimeDigitized"] = date;
    exif["Exif.Photo.PixelXDimension"] = std::uint32_t(width);
    exif["Exif.Photo.PixelYDimension"] = std::uint32_t(height);
    exif["Exif.Photo.ColorSpace"] = std::uint16_t(1);
    image->setExifData(exif);
    image->writeMetadata();
}

}  // namespace

// Only coverage is wanted, so the tree gets no lights; the alpha doesn't depend on shading.
cv::Mat silhouette(const Setting& s, render::Renderer& renderer, int width, int height) {
    auto root = scene::Node::make();
    root->addChild(placed(s, s.model));
    return alphaOf(renderPass(renderer, *root, *cameraNode(s, width, height), width, height));
}

void makePhoto(const Setting& s, render::Renderer& renderer, int width, int height, int quality,
               const std::filesystem::path& out) {
    // Blur sizes below are given for a 4000-pixel width; at 1000 they shrink to a quarter, so the
    // look doesn't change with the output size.
    const double pixelScale = width / 4000.0;
    const auto eye = cameraNode(s, width, height);
    const auto model = placed(s, s.model);

    // The surroundings: tiled ground and the unlit backdrop wall.
    auto surroundings = scene::Node::make();
    addLights(*surroundings, s);
    {
        // The ground reaches 60 units each way and repeats its texture t times across: a tile of 2
        // units gives 60 repeats.
        const float g = 60, t = float(2 * g / s.groundTile);
        surroundings->addChild(quad({geo::Vec3f{-g, 0, g}, {g, 0, g}, {g, 0, -g}, {-g, 0, -g}},
                                    {geo::Vec2f{0, t}, {t, t}, {t, 0}, {0, 0}},
                                    texturedMaterial(s.ground, true, true)));
        // The wall stands on the ground and fills the view above it at its distance, with a
        // margin for the blur; the backdrop's bottom row meets the ground.
        const double dist = s.eye.z + s.backdropDistance;
        // Half of the view's height at the wall, plus 30 percent: at distance 10 and 35 degrees it
        // is about 4.1 units.
        const float half = float(dist * std::tan(s.fieldOfView * std::numbers::pi / 360) * 1.3);
        const float hw = half * 1.6f * float(width) / float(height);
        const float z = float(-s.backdropDistance);
        const float top = float(s.eye.y) + half;
        surroundings->addChild(
            quad({geo::Vec3f{-hw, 0, z}, {hw, 0, z}, {hw, top, z}, {-hw, top, z}},
                 {geo::Vec2f{0, 1}, {1, 1}, {1, 0}, {0, 0}},
                 texturedMaterial(s.backdrop, false, false)));
    }
    cv::Mat background = renderPass(renderer, *surroundings, *eye, width, height);
    cv::cvtColor(background, background, cv::COLOR_RGBA2RGB);

    // Shadows: the sun's, cast along its direction, and a soft dark footprint right below.
    auto castRoot = scene::Node::make();
    // The shadow tree is made of clones, so the model itself is placed only under the subject's
    // root.
    castRoot->addChild(projected(silhouetteOf(model), s.sun.towards));
    const cv::Mat cast = alphaOf(renderPass(renderer, *castRoot, *eye, width, height));
    auto footRoot = scene::Node::make();
    footRoot->addChild(projected(silhouetteOf(model), {0, -1, 0}));
    const cv::Mat foot = alphaOf(renderPass(renderer, *footRoot, *eye, width, height));

    auto subjectRoot = scene::Node::make();
    addLights(*subjectRoot, s);
    subjectRoot->addChild(model);
    const cv::Mat subject = renderPass(renderer, *subjectRoot, *eye, width, height);

    const double focus = geo::length(s.target - s.eye);
    // The defocus comes before the shadows and the model, so that neither is smeared by it; the
    // shadows get their own softness below.
    background = defocused(background, rowDistances(s, height), focus, pixelScale);

    cv::Mat shade = blurred(cast, s.shadowSoftness * 4 * pixelScale) * s.shadowStrength +
                    blurred(foot, 14 * pixelScale) * 0.35;
    // At least 15 percent of the light stays: a strength of 0.7 plus the footprint's 0.35 would
    // otherwise give 1.05 and a negative factor.
    cv::min(shade, 0.85, shade);
    cv::Mat light;
    cv::merge(std::vector<cv::Mat>(3, 1.0 - shade), light);
    background = background.mul(light);

    // The model over its surroundings (premultiplied), a touch soft like a real lens.
    std::vector<cv::Mat> planes;
    // Colour and alpha are blurred together while premultiplied, so they fade alike at the edge
    // and leave no fringe.
    cv::split(blurred(subject, 0.7 * pixelScale), planes);
    const cv::Mat alpha = planes[3];
    planes.pop_back();
    cv::Mat colour;
    cv::merge(planes, colour);
    cv::Mat inverse;
    cv::merge(std::vector<cv::Mat>(3, 1.0 - alpha), inverse);
    // The colour already contains its alpha and must not be multiplied again. With alpha 0.25,
    // background 0.8 and colour 0.1 the result is 0.7.
    cv::Mat photo = background.mul(inverse) + colour;

    // Exposure, colour balance, a gentle tone curve and vignetting.
    photo *= s.exposure;
    std::vector<cv::Mat> channels;
    cv::split(photo, channels);
    for (int c = 0; c < 3; ++c) channels[std::size_t(c)] *= s.grade[c];
    cv::merge(channels, photo);
    cv::Mat vignette(photo.size(), CV_32F);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5) / width - 0.5, dy = (y + 0.5) / height - 0.5;
            // The factor is 1 in the middle and falls to about 0.725 in the corners, where dx and
            // dy are both near 0.5.
            vignette.at<float>(y, x) = float(1 - 0.55 * (dx * dx + dy * dy));
        }
    cv::Mat v3;
    cv::merge(std::vector<cv::Mat>(3, vignette), v3);
    photo = photo.mul(v3);
    // The curve below keeps 0 and 1 in place and takes 0.5 to 0.53, but it is only meant for that
    // range, so values are clamped first.
    cv::min(cv::max(photo, 0.0), 1.0, photo);
    // Soft shoulder: x → x (1.12 − 0.12 x) lifts mid-tones without clipping highlights.
    photo = photo.mul(cv::Scalar::all(1.12) - 0.12 * photo);

    // Sensor noise: fine luminance grain and a little colour noise, slightly smeared as a
    // camera's demosaicing and noise reduction leave it.
    cv::RNG rng(s.seed);
    cv::Mat grain(photo.size(), CV_32F), chroma(photo.size(), CV_32FC3);
    rng.fill(grain, cv::RNG::NORMAL, 0.0, 0.014);
    rng.fill(chroma, cv::RNG::NORMAL, 0.0, 0.006);
    // These sigmas are in real pixels, not scaled by the width, so the grain stays equally fine at
    // any output size.
    grain = blurred(grain, 0.6);
    chroma = blurred(chroma, 1.2);
    cv::Mat g3;
    cv::merge(std::vector<cv::Mat>(3, grain), g3);
    photo += g3 + chroma;
    cv::min(cv::max(photo, 0.0), 1.0, photo);

    cv::Mat bytes;
    photo.convertTo(bytes, CV_8UC3, 255.0);
    // The QImage uses the matrix's memory without copying, so bytes has to live until the writer
    // is done. The step is passed because rows may be wider than their pixels.
    QImage qimage(bytes.data, bytes.cols, bytes.rows, int(bytes.step), QImage::Format_RGB888);
    QImageWriter writer(QString::fromStdString(out.string()), "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    if (!writer.write(qimage))
        throw std::runtime_error(out.string() + ": " + writer.errorString().toStdString());
    // This has to come after the writer, which creates the file that the metadata is added to.
    writeExif(out, s.date, width, height);
}

}  // namespace qv::demo
