/*
 * Turns a Geometry into MeshData: parallel arrays of positions, normals and texture coordinates,
 * plus one triangle index list per element. tessellate() picks the generator by kind. A Mesh goes
 * through custom(), which filters its indices but keeps their order; the other kinds write through
 * a Builder that appends to the shared output and to its current element, so an element has to be
 * begun before triangles are added. Round shapes are profiles spun by lathe(). Shapes and texts
 * are flattened to polygons, split into independent groups and extruded, with windingNumber()
 * choosing the walls and fillNonZero() the caps.
 */
#include "platform/scene/Tessellation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace qv::scene {

using geo::Vec2d;
using geo::Vec3d;
using geo::Vec3f;

namespace {

constexpr double pi = std::numbers::pi;

// Brings a requested count into range: 0 or a negative count becomes the lowest that still gives a
// solid, and the upper limit keeps the vertex count bounded.
int segments(int requested, int lowest) {
    return std::clamp(requested, lowest, 1024);
}

bool finite(const Vec3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Collects vertices and triangles. Generated primitives go through tri(), which turns each
// triangle to face the way its vertex normals point and drops triangles without area, so the
// shape code need not track winding.
class Builder {
public:
    explicit Builder(MeshData& out) : out_(out) {}

    // An element that receives no triangles stays as an empty list, so the numbers of the later
    // ones do not shift. current_ is an index because growing the outer vector may move the lists.
    void beginElement() {
        out_.elements.emplace_back();
        current_ = out_.elements.size() - 1;
    }
    // Lets several outline groups add to the same elements in turn.
    void useElement(std::size_t i) { current_ = i; }
    std::size_t elementCount() const { return out_.elements.size(); }

    // The three arrays grow together, so the returned index is valid in each of them. Normals need
    // not be unit length here, which lets callers pass plain sums.
    std::uint32_t vertex(const Vec3d& p, const Vec3d& n, const Vec2d& uv) {
        out_.positions.push_back(p.to<float>());
        Vec3f nf = geo::normalize(n.to<float>());
        if (nf == Vec3f{}) nf = {0, 0, 1};
        out_.normals.push_back(nf);
        out_.texcoords.push_back(uv.to<float>());
        return std::uint32_t(out_.positions.size() - 1);
    }

    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& P = out_.positions;
        // Reads back the stored floats rather than the original doubles, so corners that fell
        // together in the conversion count as a triangle without area.
        Vec3d pa = P[a].to<double>(), pb = P[b].to<double>(), pc = P[c].to<double>();
        Vec3d face = geo::cross(pb - pa, pc - pa);
        if (!(geo::dot(face, face) > 0)) return;
        const auto& N = out_.normals;
        Vec3d ref = (N[a] + N[b] + N[c]).to<double>();
        // With corners (0, 0, 0), (0, 1, 0), (1, 0, 0) the face points to -z; if the normals point
        // to +z, b and c are swapped. Wrong vertex normals therefore also turn the triangle round.
        if (geo::dot(face, ref) < 0) std::swap(b, c);
        auto& e = out_.elements[current_];
        e.insert(e.end(), {a, b, c});
    }

    // The corners must follow one another round the outline. If one side has shrunk to a point,
    // one of the two triangles is dropped and the other remains.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }

    // rows × cols vertices laid out row-major, made into quads.
    void grid(std::uint32_t first, int rows, int cols) {
        for (int j = 0; j + 1 < rows; ++j)
            for (int k = 0; k + 1 < cols; ++k) {
                // With first = 0 and 4 columns, the cell j = 1, k = 2 starts at vertex 6 and uses
                // 6, 7, 11, 10.
                std::uint32_t a = first + std::uint32_t(j * cols + k);
                quad(a, a + 1, a + 1 + std::uint32_t(cols), a + std::uint32_t(cols));
            }
    }

private:
    MeshData& out_;
    std::size_t current_ = 0;
};

// A profile point of a surface of revolution about y: radius, height, the normal's radial
// and y parts, and the texture v.
struct ProfilePoint {
    double r, y, nr, ny, v;
};

// Angles from +z towards +x. planarRadius > 0 maps the texture flat across a disk instead.
void lathe(Builder& b, const std::vector<ProfilePoint>& profile, int sides,
           double planarRadius = 0) {
    // Makes one row of sides + 1 vertices per profile point. The extra column repeats the first
    // position so that the texture can end at u = 1 instead of running back to 0.
    std::uint32_t first = 0;
    bool any = false;
    for (const auto& p : profile)
        for (int k = 0; k <= sides; ++k) {
            // The remainder gives the last column exactly the angle 0; sin(2π) is not exactly 0 in
            // floating point and would leave a hairline gap.
            double t = 2 * pi * double(k % sides) / double(sides);
            double s = std::sin(t), c = std::cos(t);
            Vec3d pos{p.r * s, p.y, p.r * c};
            Vec2d uv{double(k) / double(sides), p.v};
            if (planarRadius > 0) {
                // Seen from outside the disk, +x to the right and the image top away from it.
                double sign = p.ny >= 0 ? 1 : -1;
                uv = {0.5 + pos.x / (2 * planarRadius), 0.5 + sign * pos.z / (2 * planarRadius)};
            }
            std::uint32_t i = b.vertex(pos, {p.nr * s, p.ny, p.nr * c}, uv);
            if (!any) first = i, any = true;
        }
    // Relies on the vertices above having been added in one run, row after row, with nothing
    // between them.
    if (any) b.grid(first, int(profile.size()), sides + 1);
}

void disk(Builder& b, double radius, double y, bool up, int sides) {
    double ny = up ? 1 : -1;
    // The first row has radius 0 and collapses to the centre, so each quad keeps one triangle. The
    // profile's v values are overridden by the flat mapping, which the fallback radius of 1 keeps
    // switched on without a division by zero.
    lathe(b, {{0, y, 0, ny, 0}, {radius, y, 0, ny, 1}}, sides, radius > 0 ? radius : 1);
}

// Lays a grid on each face of the sharp box, then pulls each point onto the rounded surface: the
// nearest point of the box shrunk by r, plus r along the direction between them.
void box(Builder& b, const Box& p) {
    Vec3d half{p.width / 2, p.height / 2, p.length / 2};
    double r = p.effectiveChamferRadius();
    Vec3d inner = half - Vec3d{r, r, r};
    // Steps for one half of a rounded edge, because two neighbouring faces each cover 45° of it.
    // Rounded up: 5 segments give 3 steps, 4 give 2.
    int m = r > 0 ? std::max(1, (segments(p.chamferSegmentCount, 1) + 1) / 2) : 0;

    // Grid coordinates along one axis of a face: the rounded margins get angle-even steps.
    auto stops = [&](double h, double in) {
        std::vector<double> s;
        if (m == 0) return std::vector<double>{-h, h};
        // The face lies r above the shrunk box, so an offset of r·tan(θ) is seen from its edge at
        // angle θ. With r = 1 and m = 2 the offsets are 0.414 and 1, which are 22.5° and 45°.
        for (int k = m; k >= 1; --k) s.push_back(-(in + r * std::tan(pi / 4 * k / m)));
        s.push_back(-in);
        // When the rounding uses up the whole side, both inner stops are 0 and only one is kept.
        if (in > 0) s.push_back(in);
        for (int k = 1; k <= m; ++k) s.push_back(in + r * std::tan(pi / 4 * k / m));
        return s;
    };
    auto comp = [](const Vec3d& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };

    // right and up are as seen from outside the box (right × up = n), so the image is not mirrored
    // on any of the faces.
    struct Face {
        Vec3d n, right, up;
    };
    // front, right, back, left, top, bottom
    const Face faces[6] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                           {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    auto axisOf = [](const Vec3d& v) { return v.x != 0 ? 0 : v.y != 0 ? 1 : 2; };
    for (const Face& f : faces) {
        b.beginElement();
        // Turns the signed directions into axis numbers, to look up the half sizes without their
        // signs.
        int ar = axisOf(f.right), au = axisOf(f.up), an = axisOf(f.n);
        double hr = comp(half, ar), hu = comp(half, au), hn = comp(half, an);
        auto sr = stops(hr, comp(inner, ar));
        auto su = stops(hu, comp(inner, au));
        std::uint32_t first = 0;
        bool any = false;
        for (std::size_t j = 0; j < su.size(); ++j) {
            double u = su[su.size() - 1 - j];  // rows from the top down
            for (double s : sr) {
                Vec3d P = f.n * hn + f.right * s + f.up * u;
                Vec3d pos = P, normal = f.n;
                if (r > 0) {
                    // With half size 2 and r = 0.5, the corner (2, 2, 2) clamps to (1.5, 1.5, 1.5)
                    // and ends near (1.79, 1.79, 1.79). P is at least r away from Q, so the normal
                    // is defined; on the flat part the point stays where it was.
                    Vec3d Q{std::clamp(P.x, -inner.x, inner.x), std::clamp(P.y, -inner.y, inner.y),
                            std::clamp(P.z, -inner.z, inner.z)};
                    normal = geo::normalize(P - Q);
                    pos = Q + normal * r;
                }
                // Taken from the position on the sharp box, so that the image still spans the
                // whole face when its margins are bent round the edges.
                Vec2d uv{hr > 0 ? (s + hr) / (2 * hr) : 0.5, hu > 0 ? (hu - u) / (2 * hu) : 0.5};
                std::uint32_t i = b.vertex(pos, normal, uv);
                if (!any) first = i, any = true;
            }
        }
        b.grid(first, int(su.size()), int(sr.size()));
    }
}

void pyramid(Builder& b, const Pyramid& p) {
    double hw = p.width / 2, hl = p.length / 2;
    Vec3d apex{0, p.height, 0};
    // The corners run round the base, so side i joins corner i to the next one. The base lies at y
    // = 0, not centred on the origin.
    Vec3d c[4] = {{-hw, 0, hl}, {hw, 0, hl}, {hw, 0, -hl}, {-hw, 0, -hl}};
    for (int i = 0; i < 4; ++i) {  // front, right, back, left
        b.beginElement();
        Vec3d a = c[i], d = c[(i + 1) % 4];
        Vec3d n = geo::normalize(geo::cross(d - a, apex - a));
        // A side without area has no cross product; it takes the horizontal direction from the
        // centre to the middle of its base edge.
        if (n == Vec3d{}) n = geo::normalize(Vec3d{(a.x + d.x), 0, (a.z + d.z)});
        // The arguments may be evaluated in either order, which changes the vertex numbering but
        // not the triangle, since each call returns its own index.
        b.tri(b.vertex(a, n, {0, 1}), b.vertex(d, n, {1, 1}), b.vertex(apex, n, {0.5, 0}));
    }
    b.beginElement();
    Vec3d down{0, -1, 0};
    // The base needs vertices of its own, because its normals point down while those of the sides
    // slope outwards.
    std::uint32_t v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = b.vertex(
            c[i], down,
            {hw > 0 ? (c[i].x + hw) / (2 * hw) : 0.5, hl > 0 ? (c[i].z + hl) / (2 * hl) : 0.5});
    b.quad(v[0], v[1], v[2], v[3]);
}

void plane(Builder& b, const Plane& p) {
    b.beginElement();
    double hw = p.width / 2, hh = p.height / 2;
    // At most half the shorter side: a 10 × 4 plane with radius 3 uses 2. A radius of zero or less
    // takes the plain quad below.
    double r = std::min(p.cornerRadius, std::min(hw, hh));
    auto uv = [&](double x, double y) {
        return Vec2d{hw > 0 ? (x + hw) / p.width : 0.5, hh > 0 ? (hh - y) / p.height : 0.5};
    };
    Vec3d n{0, 0, 1};
    if (!(r > 0)) {
        b.quad(b.vertex({-hw, -hh, 0}, n, uv(-hw, -hh)), b.vertex({hw, -hh, 0}, n, uv(hw, -hh)),
               b.vertex({hw, hh, 0}, n, uv(hw, hh)), b.vertex({-hw, hh, 0}, n, uv(-hw, hh)));
        return;
    }
    int m = segments(p.cornerSegmentCount, 1);
    std::vector<Vec2d> ring;
    const Vec2d centres[4] = {
        {hw - r, -hh + r}, {hw - r, hh - r}, {-hw + r, hh - r}, {-hw + r, -hh + r}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k <= m; ++k) {
            // Each corner covers a quarter turn, the first from -90° to 0° at the bottom right, so
            // the ring runs counter-clockwise in the order of the centres.
            double a = pi / 2 * (double(c) - 1 + double(k) / m);
            ring.push_back(centres[c] + Vec2d{r * std::cos(a), r * std::sin(a)});
        }
    std::uint32_t centre = b.vertex({0, 0, 0}, n, uv(0, 0));
    std::vector<std::uint32_t> idx;
    for (const auto& q : ring) idx.push_back(b.vertex({q.x, q.y, 0}, n, uv(q.x, q.y)));
    // A fan from the centre is enough because a rounded rectangle is convex. Where two arcs meet
    // without a straight part between them, the empty triangle is dropped by tri().
    for (std::size_t i = 0; i < idx.size(); ++i) b.tri(centre, idx[i], idx[(i + 1) % idx.size()]);
}

// Contours whose boxes do not touch cannot change each other's winding numbers, so each
// group of touching ones is filled and walled on its own: glyphs of a text then cost what
// they cost alone.
std::vector<std::vector<std::vector<Vec2d>>> groups(const std::vector<std::vector<Vec2d>>& contours,
                                                    double eps) {
    std::size_t n = contours.size();
    std::vector<Vec2d> lo(n), hi(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Needs contours that are not empty; flatten() gives at least 3 points each.
        lo[i] = hi[i] = contours[i][0];
        for (const auto& p : contours[i]) {
            lo[i] = {std::min(lo[i].x, p.x), std::min(lo[i].y, p.y)};
            hi[i] = {std::max(hi[i].x, p.x), std::max(hi[i].y, p.y)};
        }
    }
    std::vector<std::size_t> root(n);
    for (std::size_t i = 0; i < n; ++i) root[i] = i;
    // Finds the representative of a set and shortens the chain on the way, so repeated lookups
    // stay quick.
    auto find = [&](std::size_t i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            // The margin covers the probes that extrudeGroup() takes eps beside an edge; without
            // it a probe could reach into a contour of another group.
            bool apart = lo[i].x > hi[j].x + 2 * eps || lo[j].x > hi[i].x + 2 * eps ||
                         lo[i].y > hi[j].y + 2 * eps || lo[j].y > hi[i].y + 2 * eps;
            if (!apart) root[find(i)] = find(j);
        }
    std::vector<std::vector<std::vector<Vec2d>>> out;
    // Groups come out in the order of their first contour. If 0 and 2 touch and 1 stands apart,
    // the result is {0, 2}, {1}. A hole always stays with its outline, as its box lies inside the
    // other.
    std::vector<std::size_t> slot(n, SIZE_MAX);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t r = find(i);
        if (slot[r] == SIZE_MAX) {
            slot[r] = out.size();
            out.emplace_back();
        }
        out[slot[r]].push_back(contours[i]);
    }
    return out;
}

// One group of contours extruded over z ∈ [−depth/2, depth/2] with a 45° chamfer on both
// rims, into the five elements from `base` on. lo and hi bound the whole outline (for the
// texture), eps is the probe distance for the filled side.
void extrudeGroup(Builder& b, std::size_t base, const std::vector<std::vector<Vec2d>>& contours,
                  double depth, double chamfer, Vec2d lo, Vec2d hi, double eps) {
    Vec2d extent = hi - lo;
    Vec2d glo = contours[0][0], ghi = glo;
    for (const auto& c : contours)
        for (const auto& p : c) {
            glo = {std::min(glo.x, p.x), std::min(glo.y, p.y)};
            ghi = {std::max(ghi.x, p.x), std::max(ghi.y, p.y)};
        }
    Vec2d groupExtent = ghi - glo;

    double half = depth / 2;
    double c = std::clamp(chamfer, 0.0, half);
    // A chamfer wider than a quarter of the outline would turn the rims inside out.
    c = std::min(c, 0.25 * std::min(groupExtent.x, groupExtent.y));
    if (!(c > 0)) c = 0;
    double zWall = half - c;

    // Edges are cut where other edges cross them; on each piece, which side is filled decides
    // whether it is a wall and which way it faces.
    struct Piece {
        // Start and end as fractions of the edge. wall stays false where both sides are filled or
        // both are empty.
        double t0, t1;
        bool wall = false;
        Vec2d out{};  // unit normal towards the empty side
    };
    // Indexed by contour, edge and piece. Each edge gets at least one piece, which firstPiece()
    // and lastPiece() depend on.
    std::vector<std::vector<std::vector<Piece>>> pieces(contours.size());
    {
        struct Seg {
            std::size_t ci, i;
            Vec2d a, b;
            double ylo, yhi;
        };
        std::vector<Seg> segs;
        for (std::size_t ci = 0; ci < contours.size(); ++ci) {
            const auto& poly = contours[ci];
            pieces[ci].resize(poly.size());
            for (std::size_t i = 0; i < poly.size(); ++i) {
                Vec2d a = poly[i], bb = poly[(i + 1) % poly.size()];
                segs.push_back({ci, i, a, bb, std::min(a.y, bb.y), std::max(a.y, bb.y)});
            }
        }
        // Sorted by lower end, so the inner loop below can stop at the first edge that starts
        // above the current one instead of testing every pair.
        std::sort(segs.begin(), segs.end(),
                  [](const Seg& p, const Seg& q) { return p.ylo < q.ylo; });
        std::vector<std::vector<std::vector<double>>> cuts(contours.size());
        for (std::size_t ci = 0; ci < contours.size(); ++ci) cuts[ci].resize(contours[ci].size());
        for (std::size_t p = 0; p < segs.size(); ++p)
            for (std::size_t q = p + 1; q < segs.size() && segs[q].ylo <= segs[p].yhi; ++q) {
                const Seg& s1 = segs[p];
                const Seg& s2 = segs[q];
                Vec2d d1 = s1.b - s1.a, d2 = s2.b - s2.a, w = s2.a - s1.a;
                // Solves s1.a + t·d1 = s2.a + u·d2. For (0, 0) to (4, 0) against (1, -1) to (1,
                // 3), den = 16 and t = u = 0.25, the point (1, 0).
                double den = d1.x * d2.y - d1.y * d2.x;
                if (den == 0) continue;
                double t = (w.x * d2.y - w.y * d2.x) / den;
                double u = (w.x * d1.y - w.y * d1.x) / den;
                // An edge is cut only strictly inside itself, though the other may merely touch it
                // with an end. Neighbours that share a vertex therefore cut neither edge.
                if (t > 0 && t < 1 && u >= 0 && u <= 1) cuts[s1.ci][s1.i].push_back(t);
                if (u > 0 && u < 1 && t >= 0 && t <= 1) cuts[s2.ci][s2.i].push_back(u);
            }
        for (std::size_t ci = 0; ci < contours.size(); ++ci) {
            const auto& poly = contours[ci];
            std::size_t n = poly.size();
            for (std::size_t i = 0; i < n; ++i) {
                auto& ts = cuts[ci][i];
                // Adding both ends makes the sorted list cover the whole edge without gaps.
                ts.push_back(0);
                ts.push_back(1);
                std::sort(ts.begin(), ts.end());
                ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
                Vec2d a = poly[i], d = poly[(i + 1) % n] - a;
                double len = std::sqrt(geo::dot(d, d));
                for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
                    Piece piece{ts[k], ts[k + 1]};
                    if (len > 0) {
                        Vec2d right{d.y / len, -d.x / len};
                        Vec2d mid = a + d * (0.5 * (ts[k] + ts[k + 1]));
                        // Probes the non-zero rule just beside the middle of the piece, the rule
                        // that also fills the caps, so walls stand where the caps end. On the
                        // bottom edge of a counter-clockwise square only the left is filled, so
                        // out points down.
                        bool filledRight = windingNumber(contours, mid + right * eps) != 0;
                        bool filledLeft = windingNumber(contours, mid - right * eps) != 0;
                        if (filledRight != filledLeft) {
                            piece.wall = true;
                            piece.out = filledRight ? -right : right;
                        }
                    }
                    pieces[ci][i].push_back(piece);
                }
            }
        }
    }
    auto firstPiece = [&](std::size_t ci, std::size_t i) -> const Piece& {
        return pieces[ci][i].front();
    };
    auto lastPiece = [&](std::size_t ci, std::size_t i) -> const Piece& {
        return pieces[ci][i].back();
    };

    // Normals where two walls meet at a vertex: averaged where the outline turns gently, so
    // curves shade smoothly.
    auto blend = [](const Piece& self, const Piece& other) {
        if (other.wall && geo::dot(self.out, other.out) > 0.8)
            return geo::normalize(self.out + other.out);
        return self.out;
    };

    // The rims' inner outline: every vertex moved inward by the chamfer along its miter.
    std::vector<std::vector<Vec2d>> inset = contours;
    if (c > 0) {
        for (std::size_t ci = 0; ci < contours.size(); ++ci) {
            std::size_t n = contours[ci].size();
            for (std::size_t i = 0; i < n; ++i) {
                const Piece& prev = lastPiece(ci, (i + n - 1) % n);
                const Piece& next = firstPiece(ci, i);
                Vec2d n0 = prev.wall ? -prev.out : Vec2d{};
                Vec2d n1 = next.wall ? -next.out : Vec2d{};
                // Beside a piece that is no wall, the vertex moves straight in from the one wall
                // it has; with no wall on either side it stays put.
                if (!prev.wall) n0 = n1;
                if (!next.wall) n1 = n0;
                Vec2d m = geo::normalize(n0 + n1);
                // Also the case of two walls facing exactly opposite ways, which have no miter
                // direction.
                if (m == Vec2d{}) continue;
                // Dividing by the cosine keeps both walls c away from the new point: a square
                // corner at the origin with c = 1 moves to (1, 1). The floor of 0.25 limits the
                // shift at sharp tips to 4c.
                double cosHalf = std::max(geo::dot(m, n0), 0.25);
                inset[ci][i] = contours[ci][i] + m * (c / cosHalf);
            }
        }
    }

    // Measured over the whole outline, not the group, so that one image runs across all the
    // groups. y points up while v runs down.
    auto uvOf = [&](const Vec2d& p) {
        return Vec2d{extent.x > 0 ? (p.x - lo.x) / extent.x : 0.5,
                     extent.y > 0 ? (hi.y - p.y) / extent.y : 0.5};
    };

    // Caps.
    std::vector<Vec2d> fill = fillNonZero(inset);
    for (int side = 0; side < 2; ++side) {
        b.useElement(base + std::size_t(side));
        double z = side == 0 ? half : -half;
        Vec3d n{0, 0, side == 0 ? 1.0 : -1.0};
        for (std::size_t i = 0; i + 2 < fill.size(); i += 3) {
            std::uint32_t v[3];
            for (int k = 0; k < 3; ++k) {
                const Vec2d& p = fill[i + std::size_t(k)];
                v[k] = b.vertex({p.x, p.y, z}, n, uvOf(p));
            }
            // The fill is counter-clockwise as seen from the front; for the back, tri() turns it
            // by the -z normals.
            b.tri(v[0], v[1], v[2]);
        }
    }

    // Walls and chamfer bands, piece by piece.
    for (std::size_t ci = 0; ci < contours.size(); ++ci) {
        const auto& poly = contours[ci];
        std::size_t n = poly.size();
        // run is the length covered before edge i. On a square of side 2 the perimeter is 8, and
        // the second edge spans u = 0.25 to 0.5.
        double perimeter = 0, run = 0;
        for (std::size_t i = 0; i < n; ++i) {
            Vec2d d = poly[(i + 1) % n] - poly[i];
            perimeter += std::sqrt(geo::dot(d, d));
        }
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t j = (i + 1) % n;
            Vec2d d = poly[j] - poly[i];
            double len = std::sqrt(geo::dot(d, d));
            const auto& list = pieces[ci][i];
            for (std::size_t k = 0; k < list.size(); ++k) {
                const Piece& piece = list[k];
                if (!piece.wall) continue;
                // Only the ends of the edge itself are blended; at a cut within it the wall runs
                // on straight and keeps its own normal.
                Vec2d na = k == 0 ? blend(piece, lastPiece(ci, (i + n - 1) % n)) : piece.out;
                Vec2d nb = k + 1 == list.size() ? blend(piece, firstPiece(ci, j)) : piece.out;
                Vec3d a3{na.x, na.y, 0}, b3{nb.x, nb.y, 0};
                Vec2d pa = poly[i] + d * piece.t0, pb = poly[i] + d * piece.t1;
                double u0 = perimeter > 0 ? (run + len * piece.t0) / perimeter : 0;
                double u1 = perimeter > 0 ? (run + len * piece.t1) / perimeter : 0;
                b.useElement(base + 2);
                // When the chamfer takes half the depth, no straight wall is left and the two
                // bands meet at z = 0.
                if (zWall > 0) {
                    // The wall takes its share of the depth: depth 4 and c = 1 give v from 0.25 to
                    // 0.75.
                    double v0 = depth > 0 ? c / depth : 0, v1 = depth > 0 ? 1 - c / depth : 1;
                    b.quad(b.vertex({pa.x, pa.y, zWall}, a3, {u0, v0}),
                           b.vertex({pa.x, pa.y, -zWall}, a3, {u0, v1}),
                           b.vertex({pb.x, pb.y, -zWall}, b3, {u1, v1}),
                           b.vertex({pb.x, pb.y, zWall}, b3, {u1, v0}));
                }
                if (c > 0) {
                    Vec2d id = inset[ci][j] - inset[ci][i];
                    // The same fractions on the inset edge, so pieces that meet on the outline
                    // also meet on the inner rim.
                    Vec2d qa = inset[ci][i] + id * piece.t0, qb = inset[ci][i] + id * piece.t1;
                    for (int side = 0; side < 2; ++side) {
                        b.useElement(base + 3 + std::size_t(side));
                        double s = side == 0 ? 1 : -1;
                        // The outward unit normal plus a unit step along z leans at 45°; vertex()
                        // normalizes it.
                        Vec3d ma = a3 + Vec3d{0, 0, s}, mb = b3 + Vec3d{0, 0, s};
                        b.quad(b.vertex({pa.x, pa.y, s * zWall}, ma, {u0, 0}),
                               b.vertex({pb.x, pb.y, s * zWall}, mb, {u1, 0}),
                               b.vertex({qb.x, qb.y, s * half}, mb, {u1, 1}),
                               b.vertex({qa.x, qa.y, s * half}, ma, {u0, 1}));
                    }
                }
            }
            // Added for pieces without a wall too, so a gap in the walls does not shift the
            // texture after it.
            run += len;
        }
    }
}

// The filled outline extruded. Elements: front, back, sides, front chamfer, back chamfer.
void extrude(Builder& b, const std::vector<std::vector<Vec2d>>& contours, double depth,
             double chamfer) {
    std::size_t base = b.elementCount();
    // Begun before the early returns, so that callers find five elements even for an empty
    // outline.
    for (int e = 0; e < 5; ++e) b.beginElement();
    if (contours.empty()) return;
    Vec2d lo = contours[0][0], hi = lo;
    for (const auto& c : contours)
        for (const auto& p : c) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    Vec2d extent = hi - lo;
    double diag = std::sqrt(geo::dot(extent, extent));
    // Stops for an outline without size and for one so large that its diagonal overflows.
    if (!(diag > 0) || !std::isfinite(diag)) return;
    // Relative to the outline, so the probes work alike at different scales: a diagonal of 100
    // gives 0.00001.
    double eps = diag * 1e-7;
    for (const auto& group : groups(contours, eps))
        extrudeGroup(b, base, group, depth, chamfer, lo, hi, eps);
}

void custom(MeshData& out, const Mesh& mesh) {
    // Without a position source the count is 0; the elements are still created, but each of their
    // triangles fails the range test.
    const GeometrySource* vs = mesh.source(Semantic::vertex);
    std::size_t count = vs ? vs->vectorCount() : 0;
    out.positions.resize(count);
    std::vector<bool> bad(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        Vec3f p = vs->vec3(i);
        if (!finite(p.to<double>())) {
            // The vertex keeps its slot so that the indices stay valid, and the mark keeps
            // triangles from using it.
            p = {};
            bad[i] = true;
        }
        out.positions[i] = p;
    }
    for (const auto& e : mesh.elements) {
        auto& dst = out.elements.emplace_back();
        dst.reserve(e.indices.size());
        // Leftover indices at the end are ignored: 7 indices make 2 triangles.
        for (std::size_t t = 0; t + 2 < e.indices.size(); t += 3) {
            std::uint32_t a = e.indices[t], b = e.indices[t + 1], c = e.indices[t + 2];
            // Range tests come first, as bad must not be read beyond count.
            if (a >= count || b >= count || c >= count || bad[a] || bad[b] || bad[c]) continue;
            dst.insert(dst.end(), {a, b, c});
        }
    }

    const GeometrySource* ns = mesh.source(Semantic::normal);
    out.normals.assign(count, Vec3f{});
    // Given normals are used only when there is one for each position; otherwise they are computed
    // from the triangles that were kept.
    if (ns && ns->vectorCount() == count) {
        for (std::size_t i = 0; i < count; ++i) out.normals[i] = geo::normalize(ns->vec3(i));
    } else {
        for (const auto& e : out.elements)
            for (std::size_t t = 0; t + 2 < e.size(); t += 3) {
                Vec3f a = out.positions[e[t]], b = out.positions[e[t + 1]],
                      c = out.positions[e[t + 2]];
                // Left unnormalized: its length is twice the area, so larger triangles weigh more
                // in the normal of a shared vertex.
                Vec3f f = geo::cross(b - a, c - a);
                for (int k = 0; k < 3; ++k) out.normals[e[t + std::size_t(k)]] += f;
            }
        for (auto& n : out.normals) n = geo::normalize(n);
    }
    // Covers vertices that no triangle uses, opposite faces that cancel out and non-finite input.
    for (auto& n : out.normals)
        if (n == Vec3f{} || !finite(n.to<double>())) n = {0, 0, 1};

    const GeometrySource* ts = mesh.source(Semantic::texcoord);
    // Filled with zeros even without a usable source, to stay parallel to the positions;
    // hasTexcoords tells the two cases apart.
    out.texcoords.assign(count, geo::Vec2f{});
    if (ts && ts->vectorCount() == count) {
        out.hasTexcoords = true;
        for (std::size_t i = 0; i < count; ++i) {
            geo::Vec2f t = ts->vec2(i);
            out.texcoords[i] = std::isfinite(t.x) && std::isfinite(t.y) ? t : geo::Vec2f{};
        }
    }
}

}  // namespace

std::size_t MeshData::triangleCount() const {
    std::size_t n = 0;
    for (const auto& e : elements) n += e.size() / 3;
    return n;
}

MeshData tessellate(const Geometry& geometry) {
    MeshData out;
    // Handled before the isEmpty() test, so a mesh whose triangles all drop out still has one list
    // per element.
    if (const Mesh* mesh = geometry.as<Mesh>()) {
        custom(out, *mesh);
        return out;
    }
    if (geometry.isEmpty()) return out;
    out.hasTexcoords = true;
    Builder b(out);
    switch (geometry.kind()) {
        case Geometry::Kind::box:
            box(b, *geometry.as<Box>());
            break;
        case Geometry::Kind::sphere: {
            const Sphere& s = *geometry.as<Sphere>();
            int sides = segments(s.segmentCount, 3);
            // Half as many rows as sides, since pole to pole is half a turn. 3 sides would give 1
            // row, which has no volume, hence the minimum of 2.
            int rows = std::max(2, sides / 2);
            std::vector<ProfilePoint> profile;
            for (int j = 0; j <= rows; ++j) {
                double phi = pi * j / rows;
                // The sine of π is not exactly 0 in floating point; setting it makes the pole a
                // true point whose empty triangles tri() drops.
                double sp = j == 0 || j == rows ? 0 : std::sin(phi), cp = std::cos(phi);
                profile.push_back({s.radius * sp, s.radius * cp, sp, cp, double(j) / rows});
            }
            b.beginElement();
            lathe(b, profile, sides);
            break;
        }
        case Geometry::Kind::cylinder: {
            const Cylinder& c = *geometry.as<Cylinder>();
            int sides = segments(c.radialSegmentCount, 3);
            double h = c.height / 2;
            b.beginElement();
            // The wall has its own rim vertices with horizontal normals, so the edge towards the
            // disks stays sharp.
            lathe(b, {{c.radius, h, 1, 0, 0}, {c.radius, -h, 1, 0, 1}}, sides);
            b.beginElement();
            disk(b, c.radius, h, true, sides);
            b.beginElement();
            disk(b, c.radius, -h, false, sides);
            break;
        }
        case Geometry::Kind::cone: {
            const Cone& c = *geometry.as<Cone>();
            int sides = segments(c.radialSegmentCount, 3);
            double h = c.height / 2;
            // Perpendicular to the slope: height 4, bottom radius 3 and top radius 0 give (0.8,
            // 0.6), at right angles to the side's direction (3, -4).
            geo::Vec2d n = geo::normalize(geo::Vec2d{c.height, c.bottomRadius - c.topRadius});
            if (n == geo::Vec2d{}) n = {1, 0};
            b.beginElement();
            lathe(b, {{c.topRadius, h, n.x, n.y, 0}, {c.bottomRadius, -h, n.x, n.y, 1}}, sides);
            // Begun even when the disk is left out, so the bottom keeps the same element number on
            // a pointed cone.
            b.beginElement();
            if (c.topRadius > 0) disk(b, c.topRadius, h, true, sides);
            b.beginElement();
            if (c.bottomRadius > 0) disk(b, c.bottomRadius, -h, false, sides);
            break;
        }
        case Geometry::Kind::torus: {
            const Torus& t = *geometry.as<Torus>();
            int ring = segments(t.ringSegmentCount, 3), pipe = segments(t.pipeSegmentCount, 3);
            std::vector<ProfilePoint> profile;
            for (int j = 0; j <= pipe; ++j) {
                // The remainder closes the pipe exactly on its first row, while v still runs on to
                // 1.
                double phi = 2 * pi * double(j % pipe) / pipe;
                double cp = std::cos(phi), sp = std::sin(phi);
                profile.push_back({t.ringRadius + t.pipeRadius * cp, t.pipeRadius * sp, cp, sp,
                                   double(j) / pipe});
            }
            b.beginElement();
            lathe(b, profile, ring);
            break;
        }
        case Geometry::Kind::capsule: {
            const Capsule& c = *geometry.as<Capsule>();
            int sides = segments(c.radialSegmentCount, 3);
            int caps = std::max(2, segments(c.capSegmentCount, 2) / 2);
            // A capsule lower than its two caps gets flattened ones: height 3 with radius 2 gives
            // ry = 1.5 and hs = 0. Height 10 gives ry = 2 and hs = 3.
            double r = c.capRadius, ry = std::min(r, c.height / 2), hs = c.height / 2 - ry;
            double h = c.height;
            std::vector<ProfilePoint> profile;
            auto add = [&](double a, double centre) {
                double sa = std::sin(a), ca = std::cos(a);
                if (std::abs(a - pi) < 1e-12) sa = 0;
                // The normal of an ellipse has the two radii exchanged; for a full hemisphere it
                // is simply (sin, cos).
                geo::Vec2d n = geo::normalize(geo::Vec2d{ry * sa, r * ca});
                if (n == geo::Vec2d{}) n = {0, ca >= 0 ? 1.0 : -1.0};
                double y = centre + ry * ca;
                profile.push_back({r * sa, y, n.x, n.y, h > 0 ? (c.height / 2 - y) / h : 0});
            };
            for (int k = 0; k <= caps; ++k) add(pi / 2 * k / caps, hs);
            // Both loops include the equator, at hs and at -hs, and the quads between those two
            // rows are the straight part. With hs = 0 they coincide and add nothing.
            for (int k = 0; k <= caps; ++k) add(pi / 2 + pi / 2 * k / caps, -hs);
            b.beginElement();
            lathe(b, profile, sides);
            break;
        }
        case Geometry::Kind::pyramid:
            pyramid(b, *geometry.as<Pyramid>());
            break;
        case Geometry::Kind::plane:
            plane(b, *geometry.as<Plane>());
            break;
        case Geometry::Kind::shape: {
            const Shape& s = *geometry.as<Shape>();
            extrude(b, s.path.flatten(), s.extrusionDepth, s.chamferRadius);
            break;
        }
        case Geometry::Kind::text: {
            const Text& t = *geometry.as<Text>();
            extrude(b, t.outline.flatten(t.flatness), t.extrusionDepth, 0);
            // extrude() always adds five elements; with a chamfer of 0 the last two are empty, so
            // no triangles are lost.
            out.elements.resize(3);  // front, back, sides
            break;
        }
        // Meshes have already returned above; the case completes the switch.
        case Geometry::Kind::mesh:
            break;
    }
    return out;
}

}  // namespace qv::scene
