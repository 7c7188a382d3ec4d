/*
 * Draws an object tree into a texture with a small software rasteriser. Gather walks the tree and
 * turns its meshes into view-space triangles, each already given one flat colour by Shade.
 * RenderIcon then fits them to an enlarged pixel grid, resolves overlaps with a depth buffer and
 * averages the grid down to the requested size. Nothing is kept between calls; the triangle list
 * passed down the recursion is the only state the steps share.
 */
#include "engine/render/icon_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

namespace {

struct Triangle {
    Vec3 p[3]; // view space: x right, y up, z depth (larger is farther)
    Color color;
};

// The dot product is negated because the light direction points away from the light. With ambient
// 0.45 and lambert 0.5 the factor is 0.45 + 0.55 * 0.5 = 0.725; alpha stays as it was.
Color Shade(const Color& c, const Vec3& worldNormal, const IconOptions& o) {
    const Vec3 light = glm::normalize(o.lightDirection);
    const float lambert = std::max(0.0f, -glm::dot(worldNormal, light));
    const float k = o.ambient + (1.0f - o.ambient) * lambert;
    return {c.r * k, c.g * k, c.b * k, c.a};
}

void Gather(const GameObject& go, const Vec3& right, const Vec3& up, const Vec3& forward, const IconOptions& o,
            std::vector<Triangle>& out) {
    // An inactive object ends the walk for its whole subtree, whereas a disabled or meshless
    // renderer below skips only itself.
    if (!go.activeInHierarchy()) return;
    for (MeshRenderer* m : go.GetComponents<MeshRenderer>()) {
        if (!m->enabled() || !m->mesh()) continue;
        const MeshData& d = m->mesh()->data();
        const Mat4 world = go.transform().localToWorldMatrix();
        // An incomplete triple at the end is ignored. Vertex indices are not checked, so they must
        // be in range.
        for (size_t t = 0; t + 2 < d.triangles.size(); t += 3) {
            Vec3 w[3];
            for (int k = 0; k < 3; ++k)
                w[k] = Vec3(world * Vec4(d.vertices[static_cast<size_t>(d.triangles[t + k])], 1));
            Vec3 n = glm::cross(w[1] - w[0], w[2] - w[0]);
            const float len = glm::length(n);
            // A triangle without area has no normal to divide out.
            if (len <= 0) continue;
            n /= len;
            if (glm::dot(n, forward) > 0) n = -n; // either winding faces the view
            Triangle tri;
            for (int k = 0; k < 3; ++k)
                tri.p[k] = Vec3(glm::dot(w[k], right), glm::dot(w[k], up), glm::dot(w[k], forward));
            tri.color = Shade(m->color(), n, o);
            out.push_back(tri);
        }
    }
    for (const Transform* child : go.transform().children()) Gather(child->gameObject(), right, up, forward, o, out);
}

} // namespace

TexturePtr RenderIcon(const GameObject& root, const IconOptions& o) {
    const int ss = std::max(1, o.supersample);
    const int w = std::max(1, o.width) * ss, h = std::max(1, o.height) * ss;
    const Vec3 forward = glm::normalize(o.viewDirection);
    // Removes the part of up that lies along the view, so the axes are perpendicular. If nothing
    // remains, up was parallel to the view and world z replaces it.
    Vec3 up = o.up - forward * glm::dot(o.up, forward);
    up = glm::length(up) > 1e-6f ? glm::normalize(up) : Vec3(0, 0, 1);
    const Vec3 right = glm::cross(up, forward);

    std::vector<Triangle> tris;
    Gather(root, right, up, forward, o, tris);

    std::vector<Color> pixels(static_cast<size_t>(w) * h, o.background);
    if (!tris.empty()) {
        Vec2 lo(1e30f), hi(-1e30f);
        // The default box is zero on both sides, so it fails this test and the model's own extent
        // is used.
        const bool framed = o.frameMin.x < o.frameMax.x && o.frameMin.y < o.frameMax.y && o.frameMin.z < o.frameMax.z;
        if (framed) {
            // Each bit of the corner number picks min or max on one axis: 5 is binary 101, so max
            // x, min y, max z. The box sets only scale and centre; triangles are clipped at the
            // picture's edges.
            for (int corner = 0; corner < 8; ++corner) {
                const Vec3 p((corner & 1) ? o.frameMax.x : o.frameMin.x, (corner & 2) ? o.frameMax.y : o.frameMin.y,
                             (corner & 4) ? o.frameMax.z : o.frameMin.z);
                const Vec2 v(glm::dot(p, right), glm::dot(p, up));
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
        } else {
            for (const Triangle& t : tris)
                for (const Vec3& p : t.p) {
                    lo = glm::min(lo, Vec2(p));
                    hi = glm::max(hi, Vec2(p));
                }
        }
        // The floor avoids dividing by zero when the model is seen edge-on.
        const Vec2 extent = glm::max(hi - lo, Vec2(1e-6f));
        const float usable = 1.0f - 2.0f * std::clamp(o.margin, 0.0f, 0.45f);
        // The tighter axis decides, which keeps proportions. At 256 pixels square and margin 0.08,
        // 215.04 are usable; a 2 by 1 model gets min(107.52, 215.04) = 107.52 pixels per unit.
        const float scale = std::min(w * usable / extent.x, h * usable / extent.y);
        const Vec2 centre = (lo + hi) * 0.5f;
        std::vector<float> depth(pixels.size(), 1e30f);
        for (const Triangle& t : tris) {
            Vec3 s[3];
            // Screen y is flipped because row 0 is the top of the picture.
            for (int k = 0; k < 3; ++k)
                s[k] =
                    Vec3((t.p[k].x - centre.x) * scale + w * 0.5f, h * 0.5f - (t.p[k].y - centre.y) * scale, t.p[k].z);
            // Twice the signed area. Dividing the weights by it, sign included, makes them
            // positive inside for either winding.
            const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
            if (std::abs(area) < 1e-9f) continue;
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
            const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
            const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = x + 0.5f, py = y + 0.5f;
                    const float b0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
                    const float b1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
                    const float b2 = 1.0f - b0 - b1;
                    if (b0 < 0 || b1 < 0 || b2 < 0) continue;
                    const float z = b0 * s[0].z + b1 * s[1].z + b2 * s[2].z;
                    const size_t i = static_cast<size_t>(y) * w + x;
                    // On equal depth the triangle gathered first stays. Colours replace what is
                    // there, without blending, even when translucent.
                    if (z >= depth[i]) continue;
                    depth[i] = z;
                    pixels[i] = t.color;
                }
        }
    }
    // Average each ss×ss block into one picture pixel.
    const int ow = w / ss, oh = h / ss;
    std::vector<std::uint8_t> rgba(static_cast<size_t>(ow) * oh * 4);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            Color sum(0, 0, 0, 0);
            for (int dy = 0; dy < ss; ++dy)
                for (int dx = 0; dx < ss; ++dx) {
                    const Color& c = pixels[static_cast<size_t>(y * ss + dy) * w + x * ss + dx];
                    // Weighting by alpha keeps transparent pixels from tinting edges: one opaque
                    // red pixel among four with alpha 0 gives pure red at alpha 0.25.
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            const float n = static_cast<float>(ss * ss);
            const Color32 out(Color(sum.a > 0 ? sum.r / sum.a : 0, sum.a > 0 ? sum.g / sum.a : 0,
                                    sum.a > 0 ? sum.b / sum.a : 0, sum.a / n));
            const size_t i = (static_cast<size_t>(y) * ow + x) * 4;
            rgba[i] = out.r;
            rgba[i + 1] = out.g;
            rgba[i + 2] = out.b;
            rgba[i + 3] = out.a;
        }
    return std::make_shared<Texture>(ow, oh, std::move(rgba));
}

} // namespace engine
