#pragma once
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

class LineRenderer;

/// The flickering arc of an electric barrier: every 0.05 s the line between the two posts is
/// redrawn through five points, the three inner ones thrown off the straight line by up to a
/// tenth of the span in every axis, and its texture is shifted along the line.
class Electric : public Behaviour {
  public:
    /// The arc: the line on this object.
    Ref<LineRenderer> lRend;
    /// The two ends of the arc.
    Ref<GameObject> transformPointA, transformPointB;

    static constexpr int pointsCount = 5;
    static constexpr int half = 2;
    static constexpr int pointIndexA = 0, pointIndexB = 1, pointIndexC = 2, pointIndexD = 3,
                         pointIndexE = 4;
    /// The arc in world units.
    std::array<Vec3, pointsCount> points{};
    /// The jitter amplitude of the last refresh.
    float randomness = 0;
    const std::string mainTexture = "_MainTex";
    Vec2 mainTextureScale{1, 1}, mainTextureOffset{1, 1};
    /// Time since the last refresh.
    float timer = 0;
    static constexpr float timerTimeOut = 0.05f;

    void Awake() override;
    void Update() override { CalculatePoints(); }

    /// One frame of the arc: a refresh once `timerTimeOut` has passed.
    void CalculatePoints();
    static Vec3 GetCenter(Vec3 a, Vec3 b);
    /// Throws every inner point off its place by up to `randomness` in each axis.
    void SetRandomness();
};

}  // namespace zv
