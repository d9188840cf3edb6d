// A scene simulates the same whatever scenes ran before it in the same world: the physics world
// that lost its last body starts afresh, so that the history of the earlier scenes (Box2D's
// broad phase, the proxy ids it hands out again) does not order the contacts of the next one.
// Replays of an attempt in the running game rely on it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace zv {
namespace {

/// A cup of walls with 40 balls poured in from a grid: a crowd of simultaneous contacts.
void Pile(World& w) {
    auto wall = [&](Vec2 at, Vec2 size, float angle) {
        GameObject* o = w.CreateObject("wall");
        o->transform().SetPosition(at);
        o->transform().SetAngle(angle);
        o->AddComponent<BoxCollider2D>()->SetSize(size);
    };
    wall({0, -6}, {10, 0.5f}, 0);
    wall({-4.5f, -2}, {0.5f, 8}, 12);
    wall({4.5f, -2}, {0.5f, 8}, -9);
    for (int i = 0; i < 40; ++i) {
        GameObject* b = w.CreateObject("ball");
        b->transform().SetPosition(
            {-3.3f + (i % 8) * 0.9f + (i / 8) * 0.07f, 1.f + (i / 8) * 0.9f});
        b->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
        b->AddComponent<Rigidbody2D>();
    }
}

/// Something else entirely: boxes that tumble onto a slope and each other.
void Tumble(World& w) {
    GameObject* slope = w.CreateObject("slope");
    slope->transform().SetAngle(20);
    slope->transform().SetPosition({0, -5});
    slope->AddComponent<BoxCollider2D>()->SetSize({14, 0.4f});
    for (int i = 0; i < 70; ++i) {
        GameObject* b = w.CreateObject("box");
        b->transform().SetPosition({-5.f + (i % 10), 2.f + (i / 10) * 1.1f});
        b->transform().SetAngle(i * 7.f);
        b->AddComponent<BoxCollider2D>()->SetSize({0.6f, 0.3f + (i % 3) * 0.2f});
        b->AddComponent<Rigidbody2D>();
    }
}

/// Every body's pose, bit for bit, after `frames` frames of scene `name`.
std::vector<uint32_t> Poses(World& w, const std::string& name, int frames) {
    EXPECT_TRUE(w.LoadSceneNow(name));
    w.Frames(frames);
    std::vector<uint32_t> bits;
    for (Rigidbody2D* rb : w.FindObjectsOfType<Rigidbody2D>()) {
        for (float f : {rb->position().x, rb->position().y, rb->rotation()}) {
            uint32_t u;
            std::memcpy(&u, &f, sizeof u);
            bits.push_back(u);
        }
    }
    return bits;
}

TEST(PhysicsScenes, ASceneRunsTheSameAfterOtherScenesAsInAFreshWorld) {
    World::RegisterScene("Physics Pile", Pile);
    World::RegisterScene("Physics Tumble", Tumble);

    std::vector<uint32_t> fresh;
    {
        World w;
        PhysicsWorld physics(w);
        fresh = Poses(w, "Physics Pile", 300);
    }
    World w;
    PhysicsWorld physics(w);
    Poses(w, "Physics Tumble", 200);
    const std::vector<uint32_t> afterTumble = Poses(w, "Physics Pile", 300);
    Poses(w, "Physics Pile", 120);  // and after a part of itself
    const std::vector<uint32_t> again = Poses(w, "Physics Pile", 300);
    ASSERT_EQ(fresh.size(), 120u);
    EXPECT_EQ(afterTumble, fresh);
    EXPECT_EQ(again, fresh);
}

}  // namespace
}  // namespace zv
