// Bumpers under the finger: the grab offset, the board staying put while one is dragged,
// frozen bumpers, the squash under the ball; and the first level's tutorial placing one.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/level/play/Bumper.h"
#include "game/level/tutorial/Level1.h"
#include "support/LevelPlayFixture.h"

namespace zv::test {
namespace {

class BumperTest : public LevelPlayFixture {
  protected:
    GameObject* PlaceBumper(Vec2 at) {
        gameplay->SpawnBumper({at.x, at.y, 0});
        world.Frame();
        return world.FindGameObjectsWithTag(Constants::BUMPER_TAG).back();
    }
};

TEST_F(BumperTest, ABumperGrabbedOffCentreKeepsItsOffsetAndTheBoardStays) {
    Build();
    world.Frame();
    GameObject* bumper = PlaceBumper({1, 2});
    const Vec3 boardAt = board->transform().position();
    const Vec2 grab{1.3f, 1.8f};  // 0.3 right of and 0.2 below the centre

    Press(grab);
    world.Frame();
    EXPECT_FALSE(scrollRect->vertical);
    for (Vec2 to : {Vec2{0.5f, 3}, Vec2{-2, 4.5f}, Vec2{-1.25f, -3}}) {
        Move(to);
        world.Frame();
        EXPECT_NEAR(bumper->transform().position().x, to.x - 0.3f, 1e-3);
        EXPECT_NEAR(bumper->transform().position().y, to.y + 0.2f, 1e-3);
        EXPECT_EQ(board->transform().position(), boardAt);
    }
    Release({-1.25f, -3});
    world.Frame();
    EXPECT_TRUE(scrollRect->vertical);
    EXPECT_EQ(board->transform().position(), boardAt);
}

TEST_F(BumperTest, AFrozenBumperIgnoresPressesAndDrags) {
    Build();
    world.Frame();
    GameObject* bumper = PlaceBumper({1, 2});
    gameplay->CalculateScroll();
    world.Frame();
    const Vec3 at = bumper->transform().position();
    EXPECT_FALSE(scrollRect->vertical);

    Press({1, 2});
    world.Frame();
    Move({3, 4});
    world.Frame();
    Release({3, 4});
    world.Frame();
    EXPECT_EQ(bumper->transform().position(), at);
    EXPECT_FALSE(scrollRect->vertical);  // scrolling stays off, as Go left it
}

TEST_F(BumperTest, TheBallFlattensABumperUntilItLeaves) {
    Build();
    world.Frame();
    GameObject* bumper = PlaceBumper({0.3f, 3});
    gameplay->CalculateScroll();
    ASSERT_TRUE(RunUntil([&] { return bumper->transform().localScale().y < 1; }, 120));
    EXPECT_EQ(bumper->transform().localScale(), Vec3(1, 0.8f, 1));
    ASSERT_TRUE(RunUntil([&] { return bumper->transform().localScale().y == 1; }, 120));
}

TEST_F(BumperTest, TheTutorialCarriesItsBumperToItsPlaceAndPressesGo) {
    // The first level's scene brings the tutorial; it rates with one bumper whatever the file says.
    Build({.level = 1, .allowance = 1, .bumpersForTreeStar = 0});
    auto* tutorial = world.FindObjectOfType<Level1>();
    ASSERT_NE(tutorial, nullptr);
    GameObject* hand = tutorial->hand.get();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(tutorial->goButton.get(), goButton);

    world.Frame();
    ASSERT_EQ(Count(Constants::BUMPER_TAG), 1);
    EXPECT_EQ(gameplay->bumperText, 0);
    EXPECT_EQ(winStars->bumpersForTreeStar, 1);
    EXPECT_FALSE(bumperButton->activeSelf());
    GameObject* bumper = world.FindWithTag(Constants::BUMPER_TAG);

    // The player drags the bumper away meanwhile; the tutorial still puts it in its place.
    world.Frames(20);
    bumper->transform().SetPosition({-4, 6, 0});
    ASSERT_TRUE(RunUntil([&] { return !hand->activeSelf(); }, 600));
    EXPECT_TRUE(gameplay->go || Ball() != nullptr);
    EXPECT_NEAR(bumper->transform().position().x, 3.3f, 1e-4);
    EXPECT_NEAR(bumper->transform().position().y, 2.4f, 1e-4);
    EXPECT_FALSE(bumper->GetComponent<Bumper>()->moving);
    EXPECT_NEAR(hand->transform().position().y, goButton->transform().position().y,
                5 * Time::kFrame + 1e-3);

    // The buttons stay hidden after it, also when the preview would show them.
    world.Frames(5);
    EXPECT_FALSE(bumperButton->activeSelf());
    EXPECT_FALSE(boostButton->activeSelf());
    EXPECT_FALSE(fastReplay->activeSelf());
}

}  // namespace
}  // namespace zv::test
