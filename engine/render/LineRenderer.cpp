/*
 * Turns a list of points into a strip of triangles, solid or textured. BuildTriangles drops
 * repeated points, measures the length covered up to each remaining one, offsets it to a left and
 * a right edge, and cuts the segments into pieces where texture coordinates cross whole numbers.
 * Draw rebuilds the strip on each call and keeps nothing, so a changed field shows at the next
 * draw.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/internal/RenderContext.h"

namespace zv {

namespace {

constexpr size_t kMaxPieces = 4096;  // beyond this a tiled texture is clamped, not repeated

// A zero vector stays zero instead of dividing by zero; the join code tests for that result.
Vec2 Normalized(Vec2 v) {
    float l = v.Length();
    return l > 0 ? v / l : Vec2{0, 0};
}

Vec2 LerpVec(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}

// Fractions 0 = f0 < ... < fn = 1 of [a, b] at which the value crosses a whole number.
void Splits(float a, float b, std::vector<float>& out) {
    out.assign({0.f});
    float lo = std::min(a, b), hi = std::max(a, b);
    // For a = 0.5 and b = 2.5 the crossings 1 and 2 give 0, 0.25, 0.75, 1. A span too short to
    // divide by stays in one piece.
    if (hi - lo > 1e-6f && hi - lo < static_cast<float>(kMaxPieces)) {
        for (float k = std::floor(lo) + 1; k < hi; k += 1)
            if (k > lo) out.push_back((k - a) / (b - a));
        // When b is below a, the crossings were found from the highest fraction down.
        std::sort(out.begin() + 1, out.end());
    }
    out.push_back(1.f);
}

}  // namespace

void LineRenderer::SetPosition(int index, Vec2 p) {
    if (index >= 0 && index < positionCount()) points[static_cast<size_t>(index)] = p;
}

Vec2 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return points[static_cast<size_t>(index)];
}

std::vector<Vertex> LineRenderer::BuildTriangles() const {
    std::vector<Vertex> out;
    std::vector<Vec2> pts;
    // A segment of no length has no direction to take a normal from. Dropping such points also
    // keeps the total length above zero, which u() divides by.
    for (Vec2 p : points)
        if (pts.empty() || (p - pts.back()).Length() > 1e-6f) pts.push_back(p);
    if (pts.size() < 2) return out;
    size_t n = pts.size();

    std::vector<float> along(n, 0.f);
    for (size_t i = 1; i < n; ++i)
        along[i] = along[i - 1] + (pts[i] - pts[i - 1]).Length();
    float total = along.back();

    std::vector<Vec2> segNormal(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        Vec2 d = Normalized(pts[i + 1] - pts[i]);
        segNormal[i] = {-d.y, d.x};  // to the left of the direction of travel
    }
    // Left and right edge of the strip at each point, mitred at the joins (at most twice the
    // half width, so that a sharp turn does not throw a spike).
    std::vector<Vec2> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 nrm = i == 0 ? segNormal[0] : i == n - 1 ? segNormal[n - 2] : Vec2{};
        float miter = 1;
        if (i > 0 && i < n - 1) {
            nrm = Normalized(segNormal[i - 1] + segNormal[i]);
            // A line that doubles back on itself has opposite normals that cancel out, so the next
            // segment's normal stands in.
            if (nrm.Length() == 0) nrm = segNormal[i];
            // A right-angle turn has a dot product of about 0.707, which widens the join by 1.414
            // and keeps both segments at full width.
            miter = 1.f / std::max(nrm.Dot(segNormal[i]), 0.5f);
        }
        float half = 0.5f * Lerp(startWidth, endWidth, total > 0 ? along[i] / total : 0) * miter;
        left[i] = pts[i] + nrm * half;
        right[i] = pts[i] - nrm * half;
    }

    auto u = [&](size_t i) {
        float s = textureMode == TextureMode::Tile ? along[i] : along[i] / total;
        return s * textureScale.x + textureOffset.x;
    };
    // v runs from v0 on the right edge to v1 on the left one, matching t in at() below.
    float v0 = textureOffset.y, v1 = textureScale.y + textureOffset.y;
    bool textured = texture != nullptr;
    std::vector<float> su, sv;
    if (textured)
        Splits(v0, v1, sv);
    else
        sv = {0.f, 1.f};
    auto quad = [&](Vec2 p00, Vec2 p10, Vec2 p01, Vec2 p11, Vec2 uv00, Vec2 uv11) {
        Vertex a{p00, uv00, color}, b{p10, {uv11.x, uv00.y}, color};
        Vertex c{p01, {uv00.x, uv11.y}, color}, d{p11, uv11, color};
        out.insert(out.end(), {a, b, c, c, b, d});
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        float ua = u(i), ub = u(i + 1);
        // The budget is checked once per segment, counting six vertices a piece. Segments after it
        // is used up are no longer cut along their length.
        if (textured && out.size() / 6 < kMaxPieces)
            Splits(ua, ub, su);
        else
            su = {0.f, 1.f};
        for (size_t a = 0; a + 1 < su.size(); ++a)
            for (size_t b = 0; b + 1 < sv.size(); ++b) {
                float s0 = su[a], s1 = su[a + 1], t0 = sv[b], t1 = sv[b + 1];
                auto at = [&](float s, float t) {
                    return LerpVec(LerpVec(right[i], right[i + 1], s),
                                   LerpVec(left[i], left[i + 1], s), t);
                };
                Vec2 uv00{0, 0}, uv11{0, 0};
                if (textured) {
                    float uA = Lerp(ua, ub, s0), uB = Lerp(ua, ub, s1);
                    float vA = Lerp(v0, v1, t0), vB = Lerp(v0, v1, t1);
                    // The repeat this piece lies in, from its middle.
                    float tu = std::floor((uA + uB) * 0.5f), tv = std::floor((vA + vB) * 0.5f);
                    // Both ends lose the same whole number, so a piece from 1.25 to 2 maps to 0.25
                    // to 1 and its far end does not wrap to 0.
                    uv00 = {uA - tu, vA - tv};
                    uv11 = {uB - tu, vB - tv};
                }
                quad(at(s0, t0), at(s1, t0), at(s0, t1), at(s1, t1), uv00, uv11);
            }
    }
    return out;
}

void LineRenderer::Draw(RenderContext& ctx) {
    if (points.size() < 2 || !(color.a > 0)) return;
    std::vector<Vertex> tris = BuildTriangles();
    if (tris.empty()) return;
    ctx.DrawTriangles(texture.get(), tris, useWorldSpace ? Affine2D{} : transform().LocalToWorld());
}

}  // namespace zv
