// A level scene's gear hint: the step that takes the gears away hides the first gate's arms,
// whatever pose its rhythm has reached, so that the passage is clear.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/level/build/LevelFile.h"
#include "game/level/build/LevelScene.h"
#include "game/level/hazards/Gear.h"
#include "game/level/hints/Level.h"

using namespace zv;

namespace {

// Level 25's one hint step is the gear step. Gate 1 stands over the cup, gate 2 off to the side.
constexpr const char* kLevel = R"({
  "level": 25, "bumperCount": 1, "bumpersForTreeStar": 1,
  "drop": {"x": 0}, "cup": {"position": [0, 2.6]},
  "gears": [{"id": 1, "position": [0, 10], "radius": 1.2, "pause": 0.5, "step": 2},
            {"id": 2, "position": [3, 14], "radius": 1.0}]
})";

Gear* GateNumber(int id) {
    GameObject* o = GameObject::Find("Gear " + std::to_string(id));
    return o ? o->GetComponent<Gear>() : nullptr;
}

struct Moment {
    const char* pose;
    int frames;  ///< after the load
};

class GearHint : public ::testing::TestWithParam<Moment> {};

TEST_P(GearHint, HidesEveryArmOfTheFirstGateAndLeavesTheOtherGate) {
    Log::SetQuiet(true);
    std::optional<LevelData> data = LevelFile::Parse(kLevel, "gears.json");
    ASSERT_TRUE(data);
    World::RegisterScene("GearHintLevel", [d = *data](World& w) { LevelScene::Build(w, d); });
    Engine engine;
    World& w = engine.world();
    ASSERT_TRUE(w.LoadSceneNow("Loading"));
    ASSERT_TRUE(w.LoadSceneNow("GearHintLevel"));
    w.Frames(GetParam().frames);
    Gear* first = GateNumber(1);
    Gear* second = GateNumber(2);
    Level* level = w.FindObjectOfType<Level>();
    ASSERT_TRUE(first && second && level);

    level->Reward();
    w.Frames(2);
    for (const Ref<GameObject>* arm :
         {&first->leftGear, &first->rightGear, &first->leftGear2, &first->rightGear2}) {
        ASSERT_TRUE(*arm);
        EXPECT_FALSE((*arm)->activeInHierarchy()) << GetParam().pose;
    }
    EXPECT_TRUE(second->leftGear->activeInHierarchy()) << GetParam().pose;
    EXPECT_TRUE(second->rightGear2->activeInHierarchy()) << GetParam().pose;
    Log::SetQuiet(false);
}

INSTANTIATE_TEST_SUITE_P(Poses, GearHint,
                         ::testing::Values(Moment{"shut", 1}, Moment{"opening", 50},
                                           Moment{"open", 120}),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                             return std::string(info.param.pose);
                         });

}  // namespace
