/*
 * Draws a scene graph into an sRGB image with OpenGL 3.3 on offscreen contexts, split into
 * horizontal bands that contexts on several threads draw at once. A call to render() makes the
 * main context current, walks the nodes into a Frame of lights, opaque items and sorted
 * translucent groups, and uploads meshes and textures to the cache on the way. The band workers
 * then read that one Frame and the shared GPU objects while the main context draws the first band
 * itself. The Frame and the image must outlive the last finish(), and the cache closes its frame
 * only after that.
 */
#include "platform/render/Renderer.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>

#include "platform/cores/Cores.h"
#include "platform/render/Frame.h"
#include "platform/render/GpuCache.h"
#include "platform/render/Log.h"
#include "platform/render/Pipeline.h"
#include "platform/scene/Animator.h"

namespace qv::render {

using geo::Mat3d;
using geo::Mat4d;
using geo::Vec3d;
using geo::Vec4d;

// Maps shininess to an exponent between 1 and 10000: 0.25 gives 32, 0.001 gives 0.128 and is
// raised to 1, and 100 gives 12800 and is cut to 10000. The negated test sends NaN to 1 along with
// zero and negative values.
float specularExponent(double shininess) {
    if (!(shininess > 0)) return 1.0f;
    return float(std::max(1.0, std::min(128.0 * shininess, 1.0e4)));
}

namespace {

double finiteOr(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}
// NaN counts as the lower bound, as everywhere in this code base.
double clamp01(double v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

// collect() drops a node on this test, and buildFrame() gives up on the camera, so no NaN or
// infinite matrix gets into the sorting and culling arithmetic.
bool finite(const Mat4d& m) {
    return std::all_of(m.m.begin(), m.m.end(), [](double v) { return std::isfinite(v); });
}

// det · M⁻ᵀ of the upper 3×3, which exists for singular matrices too; with the sign of the
// determinant folded in it points the same way as the inverse transpose. Scaled so that its
// largest entry is 1, since only directions matter and tiny scales would underflow in float.
geo::Mat3f normalMatrix(const Mat4d& model, double* determinant) {
    Mat3d a = Mat3d::upperLeft(model);
    Mat3d c;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            // Taking the other two rows and columns cyclically gives each cofactor its sign, so no
            // separate factor of ±1 is needed.
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
            c(r, k) = a(r1, k1) * a(r2, k2) - a(r1, k2) * a(r2, k1);
        }
    double det = a.determinant();
    *determinant = det;
    double largest = 0;
    for (double v : c.m) largest = std::max(largest, std::abs(v));
    geo::Mat3f out;
    // A matrix whose cofactors are all zero, or overflow, has no usable normal directions; zeros
    // are returned instead of dividing by that value.
    if (!(largest > 0) || !std::isfinite(largest)) {
        out.m.fill(0);
        return out;
    }
    // A scale of (2, 1, 1) has the cofactors (1, 2, 2), which become (0.5, 1, 1), exactly the
    // inverse. A mirror (-1, 1, 1) has the cofactors (1, -1, -1) and a negative determinant, so k
    // flips them back to (-1, 1, 1).
    double k = (det < 0 ? -1.0 : 1.0) / largest;
    for (int i = 0; i < 9; ++i) out.m[i] = float(c.m[i] * k);
    return out;
}

// Colour channels lose negative and non-finite values but have no upper limit, so bright values
// above 1 survive. Alpha is held to 0..1 and falls back to opaque.
geo::Vec4f sanitized(const Vec4d& v) {
    return {float(std::max(0.0, finiteOr(v.x, 0))), float(std::max(0.0, finiteOr(v.y, 0))),
            float(std::max(0.0, finiteOr(v.z, 0))), float(clamp01(finiteOr(v.w, 1)))};
}

// The pixels covered by the box of `bounds` on screen, or infinity when part of it lies
// behind the camera (where projecting it means nothing).
double screenArea(const Frame& frame, const Mat4d& world, const scene::Bounds& bounds) {
    // Infinity is the cautious answer throughout: collect() compares the area with a finite limit,
    // so an unknown size leads to lighting per pixel.
    if (frame.width <= 0 || frame.height <= 0) return std::numeric_limits<double>::infinity();
    Mat4d m = frame.viewProjectionD * world;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner) {
        Vec3d p{corner & 1 ? bounds.max.x : bounds.min.x, corner & 2 ? bounds.max.y : bounds.min.y,
                corner & 4 ? bounds.max.z : bounds.min.z};
        Vec4d c = m * Vec4d{p.x, p.y, p.z, 1};
        // The division by w below needs a corner in front of the camera; one corner that is not
        // makes the whole box unmeasurable.
        if (!(c.w > 1e-9)) return std::numeric_limits<double>::infinity();
        for (int k = 0; k < 2; ++k) {
            double v = (k == 0 ? c.x : c.y) / c.w;
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
        }
    }
    // Normalized device coordinates span 2 units across the image, hence the halves. A box from
    // -0.5 to 0.5 on both axes at 800×600 covers 400 · 300 = 120000 pixels. Nothing is clipped to
    // the image, so parts off screen count too.
    double area = (hi[0] - lo[0]) * 0.5 * frame.width * (hi[1] - lo[1]) * 0.5 * frame.height;
    return std::isfinite(area) ? area : std::numeric_limits<double>::infinity();
}

// Where the camera is as seen from a node's own space, for culling clusters there. A
// triangle faces the camera when its face normal n (object space) has n · v > 0 with
// v = M⁻¹(eye) − p, or M⁻¹ applied to the direction towards an orthographic camera: the
// inverse transpose of the normals and the inverse of the view cancel, whatever the scale.
struct Facing {
    // While this is false facesAway() culls nothing, so a node whose transform cannot be inverted
    // is still drawn in full.
    bool usable = false;
    bool orthographic = false;
    Vec3d toViewer;  // orthographic: unit direction towards the camera
    Vec3d eye;       // perspective: the camera's position
};

Facing facing(const Frame& frame, const Mat4d& world) {
    Facing f;
    // The reasoning above holds for affine transforms only, so the bottom row must be exactly 0,
    // 0, 0, 1.
    if (world(3, 0) != 0 || world(3, 1) != 0 || world(3, 2) != 0 || world(3, 3) != 1) return f;
    std::optional<Mat4d> inverse = world.inverse();
    if (!inverse) return f;
    f.orthographic = frame.orthographic;
    if (f.orthographic) {
        f.toViewer = geo::normalize(inverse->transformDirection(frame.toViewer.to<double>()));
        f.usable = geo::lengthSquared(f.toViewer) > 0;
    } else {
        f.eye = inverse->transformPoint(frame.eye.to<double>());
        f.usable = std::isfinite(f.eye.x) && std::isfinite(f.eye.y) && std::isfinite(f.eye.z);
    }
    return f;
}

// True when every triangle of the cluster turns its back to the camera: the view directions
// over the cluster's sphere all lie more than 90° + spread from its axis.
bool facesAway(const Facing& f, const GpuMesh::Cluster& c) {
    // A zero axis gives no direction to test against, so such a cluster is kept.
    if (!f.usable || geo::lengthSquared(c.axis) == 0) return false;
    // Slack in radians against rounding: a cluster close to the limit is drawn rather than lost.
    constexpr double margin = 1e-3;
    const double quarter = std::numbers::pi / 2;
    if (f.orthographic) {
        // The clamp matters because rounding can push the dot product of two unit vectors just
        // past 1, where acos gives NaN. With a spread of 0.2 the cluster is dropped from about
        // 1.571 + 0.2 + 0.001 = 1.772 radians on.
        double angle = std::acos(std::clamp(geo::dot(c.axis, f.toViewer), -1.0, 1.0));
        return angle >= quarter + c.spread + margin;
    }
    Vec3d d = f.eye - c.centre;
    double distance = geo::length(d);
    // From inside the sphere the cluster may be seen from any direction, and asin below needs a
    // ratio of at most 1. The negated comparison also keeps the cluster when the distance is NaN.
    if (!(distance > c.radius * (1 + 1e-9)) || !std::isfinite(distance)) return false;
    double angle = std::acos(std::clamp(geo::dot(c.axis, d / distance), -1.0, 1.0));
    // Seen from a near eye the view direction varies over the sphere by up to asin(radius /
    // distance). With radius 1, distance 2 and spread 0.2 the limit is 1.571 + 0.2 + 0.524 +
    // 0.001, about 2.295 radians.
    return angle >= quarter + c.spread + std::asin(c.radius / distance) + margin;
}

// The surface is declared after the context and so is destroyed before it. The function table is
// only borrowed; nothing here deletes it.
struct ContextParts {
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    Gl* gl = nullptr;
};

// A 3.3 context on an offscreen surface, sharing objects with `share` when given. Must run on
// the GUI thread (surfaces are made there).
std::optional<ContextParts> makeContext(QOpenGLContext* share) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    ContextParts parts;
    parts.context = std::make_unique<QOpenGLContext>();
    parts.context->setFormat(format);
    if (share) parts.context->setShareContext(share);
    if (!parts.context->create()) return std::nullopt;
    // Qt may create a context successfully without the sharing that was asked for. A band context
    // like that could not see the buffers and textures uploaded by the main one, so it is refused.
    if (share && !QOpenGLContext::areSharing(parts.context.get(), share)) return std::nullopt;
    QSurfaceFormat got = parts.context->format();
    // The driver may return another version than requested, so the result is checked: 4.1 passes,
    // 3.2 and OpenGL ES do not.
    if (got.renderableType() == QSurfaceFormat::OpenGLES ||
        std::make_pair(got.majorVersion(), got.minorVersion()) < std::make_pair(3, 3))
        return std::nullopt;
    parts.surface = std::make_unique<QOffscreenSurface>();
    parts.surface->setFormat(got);
    parts.surface->create();
    if (!parts.surface->isValid()) return std::nullopt;
    return parts;
}

// Leaves the context current on the calling thread, so it has to run on the thread that will draw:
// create() calls it for the main context, run() for a band context.
bool bindFunctions(ContextParts& parts) {
    if (!parts.context->makeCurrent(parts.surface.get())) return false;
    parts.gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(parts.context.get());
    return parts.gl && parts.gl->initializeOpenGLFunctions();
}

// A context on its own thread that draws one band of each frame.
class BandWorker {
public:
    static std::unique_ptr<BandWorker> start(QOpenGLContext* share) {
        auto parts = makeContext(share);
        if (!parts) return nullptr;
        std::unique_ptr<BandWorker> w(new BandWorker(std::move(*parts)));
        w->thread_.reset(QThread::create([raw = w.get()] { raw->run(); }));
        // A QOpenGLContext can be made current only on the thread it belongs to, and only its
        // present thread can hand it over. The move therefore comes before the thread starts.
        w->parts_.context->moveToThread(w->thread_.get());
        w->thread_->start();
        std::unique_lock lock(w->mutex_);
        // Waits until the worker has built its pipeline or failed to, so the caller learns at once
        // whether it has one more band.
        w->wake_.wait(lock, [&] { return w->state_ != State::starting; });
        // On failure the lock, declared later, is released before the worker is destroyed. Its
        // destructor can then take the mutex and join the thread.
        if (w->state_ != State::idle) return nullptr;
        return w;
    }
    ~BandWorker() {
        {
            // The flag is set under the mutex so that the worker cannot miss it between testing
            // its condition and going to sleep. A draw in progress is finished first.
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_) thread_->wait();
    }

    // Hands over one band and returns at once. Only pointers are stored, so the frame and the rows
    // must stay alive and unchanged until finish() returns, and begin() must not be called again
    // before that.
    void begin(const Frame* frame, int top, int bottom, unsigned char* rows) {
        {
            std::lock_guard lock(mutex_);
            frame_ = frame, top_ = top, bottom_ = bottom, rows_ = rows;
            state_ = State::busy;
        }
        wake_.notify_all();
    }
    // Blocks until the band is done and returns the result of its draw.
    bool finish() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return state_ != State::busy; });
        return ok_;
    }

private:
    // A worker goes from starting to idle or failed, once. After that begin() turns idle into busy
    // and the thread turns it back to idle.
    enum class State { starting, idle, busy, failed };
    explicit BandWorker(ContextParts parts) : parts_(std::move(parts)) {}

    void run() {
        bool ready = bindFunctions(parts_);
        // Without a pipeline the loop below is skipped, and the thread goes straight to handing
        // back its context.
        std::unique_ptr<Pipeline> pipeline = ready ? Pipeline::create(parts_.gl) : nullptr;
        {
            std::lock_guard lock(mutex_);
            state_ = pipeline ? State::idle : State::failed;
        }
        wake_.notify_all();
        while (pipeline) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || state_ == State::busy; });
            if (quit_) break;
            // The draw runs unlocked so that the mutex is not held for the length of a frame. The
            // band's fields can be read without it because the owner leaves them alone until
            // finish().
            lock.unlock();
            bool ok = pipeline->draw(*frame_, top_, bottom_, rows_);
            lock.lock();
            ok_ = ok;
            state_ = State::idle;
            lock.unlock();
            wake_.notify_all();
        }
        // The pipeline's destructor needs the context current, so it goes first. The context must
        // then be released here, as it cannot move to another thread while current.
        pipeline.reset();
        parts_.context->doneCurrent();
        // Handed back so the owner's thread can destroy it.
        parts_.context->moveToThread(QCoreApplication::instance()->thread());
    }

    ContextParts parts_;
    std::unique_ptr<QThread> thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    State state_ = State::starting;
    bool quit_ = false;
    bool ok_ = false;
    const Frame* frame_ = nullptr;
    int top_ = 0, bottom_ = 0;
    unsigned char* rows_ = nullptr;
};

}  // namespace

// The main context owns the cached uploads, and the workers' contexts share them. The maximum size
// and sample count are the smallest of several driver limits, worked out in create().
struct Renderer::Impl {
    ContextParts main;
    std::unique_ptr<GpuCache> cache;
    std::unique_ptr<Pipeline> pipeline;
    std::vector<std::unique_ptr<BandWorker>> workers;
    GLint maxSize = 0;
    GLint maxSamples = 0;
    // Pixels per triangle below which a suitable item is lit at its vertices instead of per pixel.
    double vertexLightingArea = 4;
    std::string name;

    ~Impl() {
        // The band threads are stopped before the cache goes, since they draw from its buffers and
        // textures. The pipeline and the cache then need the main context current to free their
        // objects.
        workers.clear();
        if (main.context && main.context->makeCurrent(main.surface.get())) {
            pipeline.reset();
            cache.reset();
            main.context->doneCurrent();
        }
    }

    bool makeCurrent() { return main.context->makeCurrent(main.surface.get()); }

    Frame buildFrame(const scene::Node& root, const scene::Node& cameraNode, int width, int height,
                     int samples, const scene::Animator* animator);
    std::shared_ptr<const MaterialUniforms> uniforms(const scene::Material& material,
                                                     bool* translucentImage);
    void collect(const scene::Node& root, const Mat4d& view, Frame& frame,
                 const scene::Animator* animator = nullptr);
};

// Turns a material into uniform values, texture names and a feature mask that selects the shader
// program. The lighting model is a number in the low bits of the mask, and the other features are
// ORed in. `translucentImage` reports whether the diffuse image has transparent parts.
std::shared_ptr<const MaterialUniforms> Renderer::Impl::uniforms(const scene::Material& m,
                                                                 bool* translucentImage) {
    auto u = std::make_shared<MaterialUniforms>();
    std::uint32_t lighting = 2;
    switch (m.lightingModel) {
        case scene::LightingModel::constant:
            lighting = 0;
            break;
        case scene::LightingModel::lambert:
            lighting = 1;
            break;
        case scene::LightingModel::blinn:
            lighting = 2;
            break;
        case scene::LightingModel::phong:
            lighting = 3;
            break;
        case scene::LightingModel::physicallyBased:
            lighting = 4;
            break;
    }
    u->exponent = specularExponent(m.shininess);
    u->fresnelExponent = float(std::clamp(finiteOr(m.fresnelExponent, 0), 0.0, 64.0));
    *translucentImage = false;

    // A colour is scaled by its intensity, a multiply value fades towards white, and a scalar is
    // not scaled here.
    enum class Kind { color, multiply, scalar };
    // Fills one texture unit from a colour, a number spread over the three channels, or an image.
    // An image keeps its intensity as a separate uniform, while colours have theirs worked in
    // below. If the cache yields no texture, the plain value is used instead.
    auto slot = [&](int unit, const scene::MaterialProperty& p, Kind kind, Vec4d empty) {
        double intensity = std::max(0.0, finiteOr(p.intensity, 0));
        u->intensity[unit] = float(intensity);
        Vec4d value = empty;
        if (const scene::Color* c = p.color()) value = c->linear();
        if (const double* n = p.number()) value = {*n, *n, *n, 1};
        if (const gfx::Image* image = p.image()) {
            // Scalar maps such as roughness hold data rather than colours, so the cache is told
            // not to treat them as colour images.
            bool color = kind != Kind::scalar;
            const GpuTexture* t = unit == shaders::reflective ? cache->environment(*image)
                                                              : cache->texture(*image, color);
            if (t) {
                u->texture[unit] = t->name;
                u->color[unit] = {0, 0, 0, 1};  // its alpha is the image's
                u->sampler[unit] =
                    unit == shaders::reflective ? cache->environmentSampler() : cache->sampler(p);
                if (unit == shaders::diffuse && !t->opaque) *translucentImage = true;
                return;
            }
        }
        if (kind == Kind::multiply) {
            // Intensity 0 leaves white, which changes nothing, and 1 leaves the value itself. At
            // intensity 0.5 a channel of 0.2 becomes 1 - 0.8 · 0.5 = 0.6.
            value = {1 + (value.x - 1) * intensity, 1 + (value.y - 1) * intensity,
                     1 + (value.z - 1) * intensity, 1};
        } else if (kind == Kind::color) {
            value = {value.x * intensity, value.y * intensity, value.z * intensity, value.w};
        }
        u->color[unit] = sanitized(value);
        // Replaces the sanitized x, whose fallback is 0, with one that falls back to the slot's
        // own default: a NaN roughness becomes 0.5.
        if (kind == Kind::scalar) u->color[unit].x = float(finiteOr(value.x, empty.x));
    };
    slot(shaders::diffuse, m.diffuse, Kind::color, {0, 0, 0, 1});
    slot(shaders::ambient, m.ambient, Kind::color, {0, 0, 0, 1});
    slot(shaders::specular, m.specular, Kind::color, {0, 0, 0, 1});
    slot(shaders::emission, m.emission, Kind::color, {0, 0, 0, 1});
    slot(shaders::reflective, m.reflective, Kind::color, {0, 0, 0, 1});
    slot(shaders::multiply, m.multiply, Kind::multiply, {1, 1, 1, 1});
    slot(shaders::roughness, m.roughness, Kind::scalar, {0.5, 0.5, 0.5, 1});
    slot(shaders::metalness, m.metalness, Kind::scalar, {0, 0, 0, 1});
    // A normal map only means something as an image.
    u->intensity[shaders::normal] = float(std::max(0.0, finiteOr(m.normal.intensity, 0)));
    if (const gfx::Image* image = m.normal.image())
        if (const GpuTexture* t = cache->texture(*image, false)) {
            u->texture[shaders::normal] = t->name;
            u->sampler[shaders::normal] = cache->sampler(m.normal);
        }

    std::uint32_t f = lighting;
    // One bit for each unit that has a texture, so materials with different sets of images get
    // different feature masks.
    for (int unit = 0; unit < shaders::unitCount; ++unit)
        if (u->texture[unit]) f |= feature::firstImage << unit;
    // A slot counts as used when it has an image or differs from its neutral value, which is 1 for
    // multiply and 0 for the others.
    auto used = [&](int unit, float none) {
        const geo::Vec4f& c = u->color[unit];
        return u->texture[unit] || c.x != none || c.y != none || c.z != none;
    };
    if (used(shaders::emission, 0)) f |= feature::emission;
    if (used(shaders::specular, 0)) f |= feature::specular;
    if (used(shaders::reflective, 0)) f |= feature::reflection;
    if (used(shaders::multiply, 1)) f |= feature::multiply;
    if (u->fresnelExponent > 0) f |= feature::fresnel;
    if (m.locksAmbientWithDiffuse) f |= feature::locksAmbient;
    // The carving paints its picture into both slots: sample it once.
    if (u->texture[shaders::emission] &&
        u->texture[shaders::emission] == u->texture[shaders::diffuse] &&
        u->sampler[shaders::emission] == u->sampler[shaders::diffuse] &&
        u->intensity[shaders::diffuse] > 0)
        f |= feature::emissionIsDiffuse;
    u->features = f;
    // Vertex lighting is ruled out where detail lies between the vertices, as with a normal or
    // specular image. An ambient image rules it out too unless ambient is locked to diffuse.
    // Constant and physically based materials are left out as well.
    u->vertexLightable = (lighting >= 1 && lighting <= 3) && !m.isDoubleSided &&
                         !u->texture[shaders::normal] && !u->texture[shaders::specular] &&
                         (m.locksAmbientWithDiffuse || !u->texture[shaders::ambient]);
    return u;
}

// Walks the tree depth first with its own stack and sorts what it finds into the frame. The camera
// fields of the frame must be set beforehand, because the area and culling tests read them.
// Calling it also uploads to the cache, which is the part prepare() is after.
void Renderer::Impl::collect(const scene::Node& root, const Mat4d& view, Frame& frame,
                             const scene::Animator* animator) {
    static const scene::Material fallbackMaterial;
    // Keyed by address for this one walk, so a material shared by many elements is converted once.
    std::map<const scene::Material*, std::pair<std::shared_ptr<const MaterialUniforms>, bool>>
        materials;
    std::map<int, DrawGroup> fading;
    std::vector<DrawGroup> loose;
    Vec3d ambient{};
    int nextGroup = 0;

    // `group` is -1 until a node on the path has an opacity below 1; its descendants then carry
    // that node's number.
    struct Visit {
        const scene::Node* node;
        Mat4d parentWorld;
        double opacity;
        int group;
    };
    std::shared_ptr<scene::Node> rootParent = root.parent();
    // The root is placed below its real parent's world transform, but opacity starts at 1 whatever
    // its ancestors hold.
    std::vector<Visit> stack{{&root, rootParent ? rootParent->worldTransform() : Mat4d{}, 1.0, -1}};
    // Children are pushed in reverse so that the walk stays in child order, which keeps lights
    // beyond the limit and equal-depth draws in a predictable order.
    while (!stack.empty()) {
        Visit v = stack.back();
        stack.pop_back();
        const scene::Node& node = *v.node;
        // Leaving here also skips the children, since they are pushed only at the end of the loop
        // body.
        if (node.isHidden()) continue;
        Mat4d world = v.parentWorld * (animator ? animator->transform(node) : node.transform());
        if (!finite(world)) continue;
        double own = clamp01(animator ? animator->presentation(node).opacity : node.opacity());
        double opacity = v.opacity * own;
        int group = v.group;
        // Only the outermost fading node opens a group. With a parent and child both at 0.5, the
        // child is drawn at 0.25 but sorted within the parent's group.
        if (own < 1 && group < 0) group = nextGroup++;

        if (const auto& light = node.light()) {
            Vec4d c = light->color.linear();
            // An intensity of 1000 leaves the light's colour as it is.
            double k = finiteOr(light->intensity, 0) / 1000.0;
            geo::Vec3f color{float(std::max(0.0, finiteOr(c.x * k, 0))),
                             float(std::max(0.0, finiteOr(c.y * k, 0))),
                             float(std::max(0.0, finiteOr(c.z * k, 0)))};
            if (light->type == scene::LightType::ambient) {
                // Ambient lights add up into one colour and do not count towards the light limit.
                ambient += color.to<double>();
            } else if (frame.directional.size() + frame.omni.size() < std::size_t(kMaxLights)) {
                Light l;
                l.color = color;
                if (light->type == scene::LightType::directional) {
                    Vec3d d = geo::normalize(world.transformDirection({0, 0, 1}));
                    l.vector = d.to<float>();
                    // A transform that flattens the axis to nothing leaves no direction, and such
                    // a light is dropped.
                    if (geo::lengthSquared(d) > 0) frame.directional.push_back(l);
                } else {
                    l.vector = world.transformPoint({0, 0, 0}).to<float>();
                    frame.omni.push_back(l);
                }
            }
        }

        // A fully transparent node uploads nothing, but its children are still visited because
        // lights below it count.
        if (node.geometry() && opacity > 0) {
            const GpuMesh& mesh = cache->mesh(node.geometry());
            if (mesh.vertexBuffer && mesh.hasBounds) {
                double det = 0;
                geo::Mat3f normals = normalMatrix(world, &det);
                // Only z is used, as the sorting depth of the mesh's items. The camera looks along
                // -z, so a larger value is nearer: -2 lies in front of -10.
                Vec3d centre = (view * world).transformPoint(mesh.bounds.center());
                double area = screenArea(frame, world, mesh.bounds);
                Facing seen = facing(frame, world);
                for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
                    if (mesh.elements[e].count == 0) continue;
                    std::shared_ptr<scene::Material> owned = node.geometry()->materialForElement(e);
                    const scene::Material& material = owned ? *owned : fallbackMaterial;
                    auto found = materials.find(&material);
                    if (found == materials.end()) {
                        bool translucent = false;
                        auto u = uniforms(material, &translucent);
                        found = materials.emplace(&material, std::make_pair(u, translucent)).first;
                    }
                    DrawItem item;
                    item.vertexBuffer = mesh.vertexBuffer;
                    item.indexBuffer = mesh.indexBuffer;
                    item.count = mesh.elements[e].count;
                    // Culling leaves two parallel lists of index counts and offsets, one entry per
                    // remaining cluster. A double-sided material keeps its clusters, as their
                    // backs are visible.
                    for (const GpuMesh::Cluster& c : mesh.elements[e].clusters) {
                        if (!material.isDoubleSided && facesAway(seen, c)) continue;
                        item.counts.push_back(c.count);
                        item.offsets.push_back(reinterpret_cast<const void*>(c.offset));
                    }
                    if (item.counts.empty()) continue;
                    item.model = world.to<float>();
                    item.normalMatrix = normals;
                    item.mirrored = det < 0;
                    item.doubleSided = material.isDoubleSided;
                    item.alpha = float(opacity * clamp01(material.transparency));
                    item.depth = std::isfinite(centre.z) ? centre.z : 0;
                    item.material = found->second.first;
                    // With the default of 4 pixels, an element of 3000 indices has 1000 triangles
                    // and is lit at its vertices when its mesh covers less than 4000 pixels. The
                    // count is the whole element's, before culling.
                    item.vertexLit = item.material->vertexLightable &&
                                     area < vertexLightingArea * double(item.count / 3);
                    // Translucency can come from the opacity and transparency, from the diffuse
                    // image, or from the alpha of the diffuse colour.
                    bool translucent = item.alpha < 1 || found->second.second ||
                                       item.material->color[shaders::diffuse].w < 1;
                    if (item.alpha <= 0) continue;
                    if (!translucent) {
                        frame.opaque.push_back(std::move(item));
                    } else if (group >= 0) {
                        fading[group].items.push_back(std::move(item));
                    } else {
                        // A translucent element outside a fading node becomes a group of its own,
                        // so that it sorts by its own depth among the others.
                        DrawGroup g;
                        g.depth = item.depth;
                        g.items.push_back(std::move(item));
                        loose.push_back(std::move(g));
                    }
                }
            }
        }

        const auto& children = node.childNodes();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it) stack.push_back({it->get(), world, opacity, group});
    }

    frame.ambientLight = ambient.to<float>();
    auto nearerFirst = [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; };
    auto fartherFirst = [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; };
    // Drawing near surfaces first lets the depth test reject what they hide before it is shaded.
    std::stable_sort(frame.opaque.begin(), frame.opaque.end(), nearerFirst);
    // Items that fade together stay together and are marked for a depth prepass, which keeps an
    // object's hidden parts from showing through it. The group sorts by the mean depth of its
    // items: -2 and -4 give -3. An entry exists only once an item was added, so the division never
    // meets an empty group.
    for (auto& [id, g] : fading) {
        g.depthPrepass = true;
        std::stable_sort(g.items.begin(), g.items.end(), fartherFirst);
        double sum = 0;
        for (const DrawItem& item : g.items) sum += item.depth;
        g.depth = sum / double(g.items.size());
        frame.transparent.push_back(std::move(g));
    }
    for (auto& g : loose) frame.transparent.push_back(std::move(g));
    // Blending needs the farthest group first, which is the smallest z. At equal depth the stable
    // sort keeps fading groups ahead of loose ones.
    std::stable_sort(frame.transparent.begin(), frame.transparent.end(),
                     [](const DrawGroup& a, const DrawGroup& b) { return a.depth < b.depth; });
}

Frame Renderer::Impl::buildFrame(const scene::Node& root, const scene::Node& cameraNode, int width,
                                 int height, int samples, const scene::Animator* animator) {
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.samples = samples;
    static const scene::Camera fallbackCamera;
    const scene::Camera& camera = cameraNode.camera() ? *cameraNode.camera() : fallbackCamera;
    Mat4d cameraWorld = cameraNode.worldTransform();
    std::optional<Mat4d> view = cameraWorld.inverse();
    // A camera that cannot be inverted, or whose projection is not finite below, yields a frame
    // without items or lights rather than an error.
    if (!view) return frame;
    Mat4d viewProjection = camera.projection(double(width) / double(height)) * *view;
    if (!finite(viewProjection)) return frame;
    frame.viewProjection = viewProjection.to<float>();
    frame.viewProjectionD = viewProjection;
    frame.orthographic = camera.usesOrthographicProjection;
    frame.eye = cameraWorld.transformPoint({0, 0, 0}).to<float>();
    Vec3d back = geo::normalize(cameraWorld.transformDirection({0, 0, 1}));
    if (geo::lengthSquared(back) > 0) frame.toViewer = back.to<float>();
    // Comes after the camera fields above because screenArea() and facing() read them during the
    // walk.
    collect(root, *view, frame, animator);
    // Under an orthographic camera the direction to the viewer is the same everywhere, so the
    // halfway vector of a directional light is constant and can be computed once.
    if (frame.orthographic) {
        for (const Light& l : frame.directional) {
            const geo::Vec3f sum = l.vector + frame.toViewer;
            const float length = std::sqrt(geo::dot(sum, sum));
            if (!(length > 1e-20f)) {
                // The list runs parallel to the directional lights. When a light points exactly
                // against the viewer there is no halfway vector, and the whole list is emptied
                // rather than left with a gap.
                frame.halfway.clear();
                break;
            }
            frame.halfway.push_back(sum / length);
        }
    }
    return frame;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

// Builds the main context, its pipeline and its cache, each of which is required; a failure is
// logged, passed to `unavailable` and returned as null. The band workers are optional.
std::unique_ptr<Renderer> Renderer::create(int threads, std::string* unavailable) {
    const auto fail = [unavailable](const char* reason) {
        qCWarning(qvRender, "%s", reason);
        if (unavailable) *unavailable = reason;
        return nullptr;
    };
    auto impl = std::make_unique<Impl>();
    auto parts = makeContext(nullptr);
    if (!parts) return fail("No OpenGL 3.3 core context could be made on this display.");
    impl->main = std::move(*parts);
    if (!bindFunctions(impl->main)) return fail("The OpenGL 3.3 functions could not be loaded.");
    Gl* gl = impl->main.gl;
    impl->pipeline = Pipeline::create(gl);
    if (!impl->pipeline) return fail("The OpenGL driver could not compile the shaders.");
    impl->cache = std::make_unique<GpuCache>(gl);
    GLint renderbuffer = 0, viewport[2] = {0, 0};
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &impl->maxSize);
    gl->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    gl->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // The smallest of these limits binds, since an image has to fit a texture, a renderbuffer and
    // the viewport in both directions.
    impl->maxSize = std::min({impl->maxSize, renderbuffer, viewport[0], viewport[1]});
    // The colour samples live in a multisample texture, the depth in a renderbuffer.
    GLint colorSamples = 0;
    gl->glGetIntegerv(GL_MAX_SAMPLES, &impl->maxSamples);
    gl->glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &colorSamples);
    impl->maxSamples = std::min(impl->maxSamples, colorSamples);
    if (const GLubyte* s = gl->glGetString(GL_RENDERER))
        impl->name = reinterpret_cast<const char*>(s);

    // Zero or less means choosing by the machine, one thread per four usable cores: 2 cores give
    // 1, 8 give 2, and 16 or more give 4. A number given by the caller is only capped at 16.
    if (threads <= 0) threads = std::clamp(cores::usableCores() / 4, 1, 4);
    threads = std::min(threads, 16);
    if (threads > 1 && impl->main.context->supportsThreadedOpenGL()) {
        // Starts at 1 because the main context draws a band too. The first worker that fails ends
        // the loop, and rendering goes on with fewer bands.
        for (int i = 1; i < threads; ++i) {
            auto worker = BandWorker::start(impl->main.context.get());
            if (!worker) break;
            impl->workers.push_back(std::move(worker));
        }
        // Back to the main context, which the band contexts' start may have changed.
        impl->makeCurrent();
    }
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::optional<gfx::Image> Renderer::render(const scene::Node& root, const scene::Node& cameraNode,
                                           int width, int height, int samples,
                                           const scene::Animator* animator) {
    Impl& d = *impl_;
    if (width <= 0 || height <= 0 || width > d.maxSize || height > d.maxSize) return std::nullopt;
    if (!d.makeCurrent()) return std::nullopt;
    samples = samples <= 1 ? 0 : std::min(samples, int(d.maxSamples));
    // Catches a driver limit of 1, which the line above would let through although it means no
    // multisampling.
    if (samples == 1) samples = 0;

    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    // The bands are written as tightly packed rows of 4 · width bytes, so an image with padded
    // rows would not match.
    if (image.isNull() || image.bytesPerLine() != qsizetype(width) * 4) return std::nullopt;
    image.setColorSpace(QColorSpace::SRgb);

    Frame frame = d.buildFrame(root, cameraNode, width, height, samples, animator);
    // Uploads made here must be complete before other contexts read them.
    if (!d.workers.empty()) d.main.gl->glFinish();

    // An image with fewer rows than contexts uses only as many bands as it has rows, so no band is
    // empty.
    int bands = int(std::min<std::size_t>(d.workers.size() + 1, std::size_t(height)));
    std::vector<int> edges(bands + 1);
    // Neighbouring bands share an edge, so rows are neither missed nor drawn twice: 1000 rows in 3
    // bands give 0, 333, 666 and 1000. The product is taken in 64 bits to avoid overflow.
    for (int i = 0; i <= bands; ++i) edges[i] = int(std::int64_t(height) * i / bands);
    // The workers are started before the main context draws its own band, so that the bands
    // overlap in time.
    for (int i = 1; i < bands; ++i)
        d.workers[i - 1]->begin(&frame, edges[i], edges[i + 1], image.scanLine(edges[i]));
    bool ok = d.pipeline->draw(frame, edges[0], edges[1], image.bits());
    // finish() stands to the left of && so that it runs even after a failure. Skipping it would
    // let a worker go on using the frame and the image after this function has returned.
    for (int i = 1; i < bands; ++i) ok = d.workers[i - 1]->finish() && ok;
    d.cache->endFrame();
    if (!ok) return std::nullopt;
    return gfx::Image::fromQImage(image);
}

// Runs the walk of a real frame for its uploads alone and throws the resulting frame away. Hidden
// and fully transparent nodes are skipped as in a render, so theirs are not uploaded.
void Renderer::prepare(const scene::Node& root) {
    Impl& d = *impl_;
    if (!d.makeCurrent()) return;
    Frame frame;
    d.collect(root, Mat4d{}, frame);
    d.main.gl->glFlush();
}

// Deleting GPU objects needs their context current; if that fails the cache is left as it is.
void Renderer::releaseCaches() {
    if (impl_->makeCurrent()) impl_->cache->clear();
}

std::string Renderer::rendererName() const {
    return impl_->name;
}

int Renderer::threadCount() const {
    // Counts the main context along with the workers; an image with fewer rows than this uses
    // fewer bands.
    return int(impl_->workers.size()) + 1;
}

void Renderer::setVertexLightingArea(double pixels) {
    // Zero turns vertex lighting off, since no area is below 0. Negative and non-finite values do
    // the same.
    impl_->vertexLightingArea = std::isfinite(pixels) ? std::max(0.0, pixels) : 0.0;
}

}  // namespace qv::render
