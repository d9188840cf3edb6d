/*
 * Draws a jagged, restless arc between two posts by handing five points to a LineRenderer. Awake
 * lays the points out straight, then Update calls CalculatePoints, which does nothing until its
 * timer runs out and then recomputes the line from the posts' current positions. The midpoints
 * come first, the jitter amplitude next and SetRandomness last, because each stage uses the result
 * of the one before.
 */
#include "game/level/hazards/Electric.h"

#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/LineRenderer.h"

namespace zv {

void Electric::Awake() {
    lRend = gameObject()->GetComponent<LineRenderer>();
    points = {};
    if (!lRend) return;
    lRend->points.assign(pointsCount, Vec2{});
    // Straight between the posts until the first refresh, so that a barrier live from the
    // start never shows a collapsed arc.
    if (transformPointA && transformPointB) {
        const Vec2 a = transformPointA->transform().position().xy();
        const Vec2 e = transformPointB->transform().position().xy();
        for (int i = 0; i < pointsCount; ++i) {
            // Dividing by pointsCount - 1 puts the last point exactly on the second post: the
            // fractions are 0, 0.25, 0.5, 0.75 and 1.
            const Vec2 p = a + (e - a) * (static_cast<float>(i) / (pointsCount - 1));
            lRend->points[static_cast<size_t>(i)] =
                lRend->useWorldSpace ? p : transform().InverseTransformPoint(p);
        }
    }
}

Vec3 Electric::GetCenter(Vec3 a, Vec3 b) {
    return {(a.x + b.x) / half, (a.y + b.y) / half, (a.z + b.z) / half};
}

void Electric::SetRandomness() {
    for (int i = 0; i < pointsCount; ++i) {
        // The ends stay fixed so that the arc remains attached to its posts.
        if (i == pointIndexA || i == pointIndexE) continue;
        Vec3& p = points[static_cast<size_t>(i)];
        p.x += Random::Range(-randomness, randomness);
        p.y += Random::Range(-randomness, randomness);
        p.z += Random::Range(-randomness, randomness);
    }
}

void Electric::CalculatePoints() {
    timer += gameObject()->world().deltaTime();
    if (timer <= timerTimeOut) return;
    timer = 0;
    if (!transformPointA || !transformPointB) return;
    points[pointIndexA] = transformPointA->transform().position();
    points[pointIndexE] = transformPointB->transform().position();
    // The middle must come first, since the two quarter points are halfway between it and the
    // ends. Recomputing all three from the posts also keeps earlier jitter from adding up.
    points[pointIndexC] = GetCenter(points[pointIndexA], points[pointIndexE]);
    points[pointIndexB] = GetCenter(points[pointIndexA], points[pointIndexC]);
    points[pointIndexD] = GetCenter(points[pointIndexC], points[pointIndexE]);
    const Vec3 a = points[pointIndexA], e = points[pointIndexE];
    const float distance = std::hypot(e.x - a.x, e.y - a.y, e.z - a.z);
    mainTextureScale.x = distance / pointsCount;
    // This still uses the amplitude of the previous refresh, so the first refresh shifts the
    // texture by 0.
    mainTextureOffset.x = Random::Range(-randomness, randomness);
    if (lRend) {
        lRend->textureScale = mainTextureScale;
        lRend->textureOffset = mainTextureOffset;
    }
    // A tenth of the span: posts 10 units apart give 10 / (5 * 2) = 1 unit of jitter either way.
    randomness = distance / (pointsCount * half);
    SetRandomness();
    if (!lRend) return;
    // The line is drawn in its own object's units, so that it rides on the board between
    // refreshes instead of lagging behind a scroll.
    std::vector<Vec2> line;
    line.reserve(pointsCount);
    for (const Vec3& p : points)
        line.push_back(lRend->useWorldSpace ? p.xy() : transform().InverseTransformPoint(p.xy()));
    lRend->SetPositions(std::move(line));
}

}  // namespace zv
