// The hint controller and every level's hint steps: the board is cleared back into the stock,
// dangers are switched off, the solution's first bumpers land where the board is now, the last
// step repeats, and the purchase changes nothing without a connection.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "game/ads/AdManager.h"
#include "game/level/build/LevelFile.h"
#include "game/level/hazards/ElectricTimer.h"
#include "game/level/hazards/SawContainer.h"
#include "game/level/hints/HintTable.h"
#include "game/level/hints/Level.h"
#include "game/level/play/Bumper.h"
#include "support/LevelPlayFixture.h"

using namespace zv;

namespace {

class Hints : public test::LevelPlayFixture {
  protected:
    /// Builds level `n` from a written file: an empty board of `screens` screens with an
    /// allowance of 10, the hint's solution in the file (the table's own coordinates where it
    /// fixes them, else made-up ones of the right kinds) and `fields` besides.
    void BuildLevel(int n, int screens = 1, const std::string& fields = "",
                    const std::string& cupFields = "") {
        const HintTable::Entry* e = HintTable::For(n);
        ASSERT_NE(e, nullptr);
        std::ostringstream level;
        level.precision(9);
        level << R"("solution": [)";
        for (size_t i = 0; i < e->kinds.size(); ++i) {
            const bool onBoard = e->kinds[i] == 'b';
            const float k = static_cast<float>(i);
            const Level::SolutionBumper b =
                e->solution.empty()
                    ? Level::SolutionBumper{-4 + k, onBoard ? 3 + 2 * k : -4 + k, onBoard}
                    : e->solution[i];
            level << (i ? ", " : "") << R"({"x": )" << b.x
                  << (b.boardRelative ? R"(, "board": )" : R"(, "world": )") << b.y << "}";
        }
        level << "]";
        if (!fields.empty()) level << ", " << fields;
        Build({.level = n,
               .screens = screens,
               .allowance = 10,
               .cupFields = cupFields,
               .fields = level.str()});
        gameplay->starting = false;  // no opening scroll: the board stays where it is put
    }
    /// The shipped level `n`, as the game opens it.
    void BuildShippedLevel(int n) {
        BuildShipped(n);
        gameplay->starting = false;
    }

    /// The player's own bumpers on the board, as the Go sequence lists them.
    void PlayerPlaces(std::vector<Vec2> at) {
        for (Vec2 p : at)
            gameplay->SpawnBumper({p.x, p.y, 0});
        gameplay->bumpers.clear();
        for (GameObject* o : world.FindGameObjectsWithTag(Constants::BUMPER_TAG))
            gameplay->bumpers.emplace_back(o);
    }

    /// One hint step, and the frame that removes what it took off.
    void Step() {
        hints->Reward();
        world.Frame();
    }

    std::vector<Vec3> BumperPositions() const {
        std::vector<Vec3> out;
        for (GameObject* o : world.FindGameObjectsWithTag(Constants::BUMPER_TAG))
            out.push_back(o->transform().position());
        return out;
    }

    SawContainer* SawGroup(int id) {
        GameObject* o = hints->SawContainerRef(id).get();
        return o ? o->GetComponent<SawContainer>() : nullptr;
    }
    ElectricTimer* Barrier(int id) {
        GameObject* o = hints->TeslaRef(id).get();
        return o ? o->GetComponent<ElectricTimer>() : nullptr;
    }
};

// Steps and solution lengths of every level, as the design gives them.
struct LevelHint {
    int level, steps, solution;
};
const LevelHint kLevels[] = {
    {2, 1, 1},  {3, 1, 1},  {4, 2, 2},  {5, 2, 2},  {6, 2, 2},  {7, 2, 2},  {8, 2, 1},
    {9, 5, 3},  {10, 4, 2}, {11, 3, 2}, {12, 4, 2}, {13, 4, 2}, {14, 6, 2}, {15, 5, 2},
    {16, 3, 3}, {17, 4, 3}, {18, 4, 3}, {19, 2, 2}, {20, 4, 4}, {21, 4, 2}, {22, 5, 2},
    {23, 6, 2}, {24, 5, 2}, {25, 1, 0}, {26, 2, 0}, {27, 6, 4}, {28, 3, 2}, {29, 6, 5},
    {30, 5, 4}, {31, 7, 2}, {32, 6, 6}, {33, 7, 6}, {34, 8, 6}, {35, 4, 0}, {36, 4, 0},
    {37, 4, 2}, {38, 6, 4}, {39, 7, 4}, {40, 9, 6}, {41, 7, 4}, {42, 5, 2}, {43, 8, 6},
    {44, 8, 7}, {45, 6, 5}, {46, 8, 6}, {47, 7, 6}, {48, 3, 2}, {49, 5, 2}, {50, 3, 0},
};

class EveryLevel : public Hints, public ::testing::WithParamInterface<LevelHint> {};

// Each call in the level's own scene: the board holds exactly the step's bumpers, the stock
// plus the placed count never changes, the flags advance one a call, and past the last step the
// last one is given again.
TEST_P(EveryLevel, StepsAdvanceToTheLastAndRepeatIt) {
    const LevelHint want = GetParam();
    BuildShippedLevel(want.level);
    const HintTable::Entry* e = HintTable::For(want.level);
    ASSERT_EQ(static_cast<int>(e->steps.size()), want.steps);
    ASSERT_EQ(e->solutionLength(), want.solution);

    PlayerPlaces({{-2, 2}, {2, 0}});
    const int stock = gameplay->bumperText + gameplay->bumperCount;
    int lastK = 0;
    for (int call = 1; call <= want.steps + 1; ++call) {
        Step();
        const HintTable::Step& step = e->steps[std::min(call, want.steps) - 1];
        EXPECT_GE(step.bumpers, lastK) << "call " << call;
        EXPECT_TRUE(step.bumpers > lastK || !step.hazards.empty() || call > want.steps)
            << "a step that neither places a bumper nor switches a danger off, call " << call;
        lastK = step.bumpers;
        EXPECT_EQ(Count(Constants::BUMPER_TAG), step.bumpers) << "call " << call;
        EXPECT_EQ(gameplay->bumperCount, step.bumpers) << "call " << call;
        EXPECT_EQ(gameplay->bumperText + gameplay->bumperCount, stock) << "call " << call;
        EXPECT_EQ(hints->StepsTaken(), std::min(call, want.steps - 1)) << "call " << call;
        EXPECT_EQ(hints->helpFinished, call >= want.steps) << "call " << call;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EveryLevel, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelHint>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

TEST(HintTable, SolutionsHoldTheirBumpersOfTheRightKinds) {
    int total = 0;
    for (const LevelHint& l : kLevels) {
        const HintTable::Entry* e = HintTable::For(l.level);
        ASSERT_NE(e, nullptr) << l.level;
        total += e->solutionLength();
        if (!e->solution.empty()) {
            ASSERT_EQ(static_cast<int>(e->solution.size()), e->solutionLength()) << l.level;
            for (int i = 0; i < e->solutionLength(); ++i)
                EXPECT_EQ(e->solution[i].boardRelative, e->kinds[i] == 'b') << l.level;
        }
    }
    EXPECT_EQ(total, 140);
    EXPECT_EQ(HintTable::For(1), nullptr);
    EXPECT_EQ(HintTable::For(51), nullptr);
    EXPECT_EQ(Level::HelperFor(1), nullptr);
}

// The shipped layouts agree with the table: as many hint bumpers, of the same kinds, and the
// table's own coordinates where it fixes them.
TEST(HintTable, LevelFilesCarryTheHintsBumpers) {
    for (int n : LevelFile::Available()) {
        const HintTable::Entry* e = HintTable::For(n);
        if (!e) continue;
        auto d = LevelFile::Load(LevelFile::PathFor(n));
        ASSERT_TRUE(d) << n;
        const auto& hint = d->hintSolution();
        ASSERT_EQ(static_cast<int>(hint.size()), e->solutionLength()) << "level " << n;
        for (int i = 0; i < e->solutionLength(); ++i) {
            EXPECT_EQ(hint[i].boardRelative, e->kinds[i] == 'b') << "level " << n;
            if (!e->solution.empty()) {
                EXPECT_FLOAT_EQ(hint[i].x, e->solution[i].x) << "level " << n;
                EXPECT_FLOAT_EQ(hint[i].y, e->solution[i].y) << "level " << n;
            }
        }
    }
}

TEST_F(Hints, Level9FirstCallOnlyStopsSawGroup1AndReturnsThePlayersBumpers) {
    BuildLevel(9, 1, R"("sawGroups": [
        {"id": 1, "position": [-3, 5], "rotating": true, "rotationZ": 3, "saws": [{"position": [0, 0]}]},
        {"id": 2, "position": [0, 5], "rotating": true, "rotationZ": 3, "saws": [{"position": [0, 0]}]}])");
    SawContainer* saw1 = SawGroup(1);
    SawContainer* saw2 = SawGroup(2);
    ASSERT_TRUE(saw1 && saw2 && saw1->rotating && saw2->rotating);
    PlayerPlaces({{-1, 3}, {1, -2}});
    ASSERT_EQ(gameplay->bumperText, 8);

    Step();
    EXPECT_FALSE(saw1->rotating);
    EXPECT_TRUE(saw2->rotating);
    EXPECT_EQ(Count(Constants::BUMPER_TAG), 0);
    EXPECT_TRUE(gameplay->bumpers.empty());
    EXPECT_EQ(gameplay->bumperText, 10);
    EXPECT_EQ(gameplay->bumperCount, 0);
    EXPECT_TRUE(hints->help1);

    Step();  // nothing left to take off
    EXPECT_FALSE(saw2->rotating);
    EXPECT_EQ(gameplay->bumperText, 10);
    EXPECT_EQ(gameplay->bumperCount, 0);

    Step();
    std::vector<Vec3> at = BumperPositions();
    ASSERT_EQ(at.size(), 1u);
    EXPECT_NEAR(at[0].x, 3.7f, 1e-4f);
    EXPECT_NEAR(at[0].y, 4.5f, 1e-4f);
    EXPECT_EQ(gameplay->bumpers.size(), 1u);
    EXPECT_EQ(gameplay->bumperText, 9);
}

// Two steps in one frame (a show whose reward comes at once): the bumpers the first took off are
// still found until the frame ends, and must not go back to the stock twice.
TEST_F(Hints, TwoStepsInOneFrameReturnEachBumperOnce) {
    BuildLevel(4);
    PlayerPlaces({{0, 0}});
    hints->Reward();
    hints->Reward();
    world.Frame();
    EXPECT_EQ(Count(Constants::BUMPER_TAG), 2);
    EXPECT_EQ(gameplay->bumperCount, 2);
    EXPECT_EQ(gameplay->bumperText, 8);
}

TEST_F(Hints, Level40LastStepsRepeatTheSixBumpersAndSwitchOffInTurn) {
    // Two screens, a sliding cup with lids and three barriers, none of them near the bumpers.
    BuildLevel(40, 2, R"("barriers": [{"id": 1, "from": [-3, 10], "to": [-1, 10]},
        {"id": 2, "from": [1, 10], "to": [3, 10]}, {"id": 3, "from": [-1, 24], "to": [1, 24]}])",
               R"("slide": {"left": -2, "right": 2, "speed": 1}, "lids": true)");
    ScrollTo(-30);
    GameObject* leftLid = hints->leftLid.get();
    GameObject* rightLid = hints->rightLid.get();
    ASSERT_TRUE(leftLid && rightLid && leftLid->activeSelf() && rightLid->activeSelf());
    ElectricTimer* barriers[3] = {Barrier(1), Barrier(2), Barrier(3)};
    for (ElectricTimer* b : barriers)
        ASSERT_TRUE(b && b->on);
    ASSERT_TRUE(win->horizontalMoving);
    for (int call = 1; call <= 6; ++call)
        Step();
    const std::vector<Vec3> six = BumperPositions();
    ASSERT_EQ(six.size(), 6u);
    const int stock = gameplay->bumperText + gameplay->bumperCount;

    struct Expect {
        bool lidsOn, barrier1On, barrier2On, cupSliding, finished;
    };
    const Expect after[] = {
        {false, true, true, true, false},    // 7: the lids go
        {false, false, false, true, false},  // 8: barriers 1 and 2 go dark
        {false, false, false, false, true},  // 9: the cup stops; the last step
        {false, false, false, false, true},  // 10: the last step again
    };
    for (const Expect& x : after) {
        Step();
        EXPECT_EQ(BumperPositions(), six);
        EXPECT_EQ(gameplay->bumperText + gameplay->bumperCount, stock);
        EXPECT_EQ(leftLid->activeSelf(), x.lidsOn);
        EXPECT_EQ(rightLid->activeSelf(), x.lidsOn);
        EXPECT_EQ(barriers[0]->on, x.barrier1On);
        EXPECT_EQ(barriers[1]->on, x.barrier2On);
        EXPECT_TRUE(barriers[2]->on);
        EXPECT_EQ(win->horizontalMoving, x.cupSliding);
        EXPECT_EQ(hints->helpFinished, x.finished);
    }
}

// Board offsets are read from the board when the step is applied; world heights ignore it.
class ScrolledBoard : public Hints, public ::testing::WithParamInterface<float> {};

TEST_P(ScrolledBoard, BoardBumpersKeepTheirPlaceOnTheBoardWorldBumpersTheirPlaceInTheWorld) {
    const float boardY = GetParam();
    BuildLevel(7, boardY < -10 ? 2 : 1);
    ScrollTo(boardY);
    Step();
    Step();
    GameObject* worldBumper = nullptr;
    GameObject* boardBumper = nullptr;
    for (GameObject* o : world.FindGameObjectsWithTag(Constants::BUMPER_TAG))
        (o->transform().position().x < 0 ? worldBumper : boardBumper) = o;
    ASSERT_TRUE(worldBumper && boardBumper);
    EXPECT_NEAR(worldBumper->transform().position().x, -1.52f, 1e-4f);
    EXPECT_NEAR(worldBumper->transform().position().y, 3.2f, 1e-4f);
    // Board-local canvas units: the same place on the board whatever the scroll.
    EXPECT_NEAR(boardBumper->transform().localPosition().x, 3.466945f * kUnit, 0.02f);
    EXPECT_NEAR(boardBumper->transform().localPosition().y, 4.2f * kUnit, 0.02f);
    EXPECT_NEAR(boardBumper->transform().position().y, board->transform().position().y + 4.2f,
                1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Scrolls, ScrolledBoard, ::testing::Values(-10.f, -17.35f, -30.f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Board" + std::to_string(static_cast<int>(-info.param * 100));
                         });

TEST_F(Hints, ABoardScrolledBetweenStepsMovesTheNextStepsBumpersWithIt) {
    BuildLevel(27, 2);
    ScrollTo(-30);
    Step();
    board->transform().SetPosition({0, -21.f, 0});
    Step();
    for (GameObject* o : world.FindGameObjectsWithTag(Constants::BUMPER_TAG)) {
        const float localY = o->transform().localPosition().y / kUnit;
        EXPECT_TRUE(std::fabs(localY - 35.84964f) < 1e-3f || std::fabs(localY - 26.16684f) < 1e-3f)
            << localY;
    }
    EXPECT_EQ(Count(Constants::BUMPER_TAG), 2);
}

// A replay after the loss keeps what the hint gave: its bumpers, draggable again, and its steps.
TEST_F(Hints, AReplayAfterTheLossKeepsTheHintsBumpersAndSteps) {
    BuildLevel(5);
    gameplay->lose = true;
    Step();
    std::vector<Vec3> placed = BumperPositions();
    ASSERT_EQ(placed.size(), 1u);
    for (const Ref<GameObject>& b : gameplay->bumpers)
        b->GetComponent<Bumper>()->moving = false;  // frozen by the drop
    gameplay->ReplayLevel();
    world.Frame();
    EXPECT_EQ(BumperPositions(), placed);
    for (GameObject* o : world.FindGameObjectsWithTag(Constants::BUMPER_TAG))
        EXPECT_TRUE(o->GetComponent<Bumper>()->moving);
    EXPECT_TRUE(hints->help1);
    Step();
    EXPECT_EQ(Count(Constants::BUMPER_TAG), 2);
    EXPECT_TRUE(hints->helpFinished);
}

TEST_F(Hints, AnEventWithoutListenerAppliesNoStep) {
    BuildLevel(2);
    hints->invokeMethod.RemoveAllListeners();
    PlayerPlaces({{1, 1}});
    hints->RewardHelp(hints->methodToCall);
    world.Frame();
    EXPECT_EQ(Count(Constants::BUMPER_TAG), 1);
    EXPECT_FALSE(hints->helpFinished);
}

TEST_F(Hints, APurchaseWithoutConnectionChangesNothing) {
    BuildLevel(2);
    world.CreateObject("Ads")->AddComponent<AdManager>();
    PlayerPlaces({{1, 1}});
    hints->StartRewardVideo();
    world.Frames(3);
    EXPECT_EQ(Count(Constants::BUMPER_TAG), 1);
    EXPECT_EQ(gameplay->bumperText, 9);
    EXPECT_FALSE(hints->helpFinished);
}

// The real level scene: the hint reaches the level's own saw groups and board, the level number
// picks the helper, and the watch-video button is not offered once the hint is used up.
TEST(HintsInTheLevelScene, Level9StopsItsOwnSawGroupsThenPlacesTheFixedBumpers) {
    Log::SetQuiet(true);
    Engine engine;
    World& w = engine.world();
    ASSERT_TRUE(w.LoadSceneNow("Loading"));
    ASSERT_TRUE(w.LoadSceneNow("Level9"));
    w.Frames(2);
    Level* level = w.FindObjectOfType<Level>();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->invokeMethod.listenerCount(), 1);
    ASSERT_TRUE(level->sawContainer1 && level->sawContainer2);
    auto* saw1 = level->sawContainer1->GetComponent<SawContainer>();
    auto* saw2 = level->sawContainer2->GetComponent<SawContainer>();
    ASSERT_TRUE(saw1 && saw2 && saw1->rotating && saw2->rotating);
    level->Reward();
    level->Reward();
    EXPECT_FALSE(saw1->rotating);
    EXPECT_FALSE(saw2->rotating);
    for (int i = 0; i < 3; ++i)
        level->Reward();
    w.Frame();
    EXPECT_TRUE(level->helpFinished);
    auto bumpers = w.FindGameObjectsWithTag(Constants::BUMPER_TAG);
    ASSERT_EQ(bumpers.size(), 3u);
    GameObject* board = w.FindWithTag(Constants::SCROLL_CONTAINER_TAG);
    const float boardY = board->transform().position().y;
    bool third = false;
    for (GameObject* b : bumpers)
        if (std::fabs(b->transform().position().y - (boardY + 5.133222f)) < 1e-3f) third = true;
    EXPECT_TRUE(third);
    Log::SetQuiet(false);
}

}  // namespace
