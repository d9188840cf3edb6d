// The boosts in flight, in the real level scene, as a player meets them: the drawer gets out of
// the way, and once every bomb has gone off the fast-replay button says that a replay is the
// way on, and takes the first tap even with the drawer out.
#include <gtest/gtest.h>

#include "game/level/play/FastReplayCue.h"
#include "game/level/play/Win.h"
#include "support/BoostSceneFixture.h"

namespace zv::test {
namespace {

/// One screen with a spiked floor all the way across and the cup shut away under a sloping
/// roof: every bomb ends on the spikes or the saw.
const char* kAllGoOff = R"({
  "level": 9, "screens": 1, "bumperCount": 2, "bumpersForTreeStar": 1,
  "drop": {"x": 0}, "reentry": {"side": "none", "x": 0},
  "walls": [{"points": [[-5.55, 6.5], [-5.55, 20]]}, {"points": [[5.55, 0.2], [5.55, 20]]},
            {"points": [[-5.55, 0.2], [-5.55, 6.5], [-2.4, 5.0], [-2.4, 0.2]]}],
  "cup": {"position": [-4.0, 2.6]},
  "spikes": [{"position": [1.6, 0.4], "width": 7.8}],
  "saws": [{"position": [0, 13], "radius": 0.6}]
})";

class Flight : public BoostSceneFixture {
  protected:
    bool DrawerOut() {
        GameObject* d = AnyNamed("Boost Drawer");
        GameObject* dim = AnyNamed("Half Left");
        return (d && d->activeInHierarchy()) || (dim && dim->activeInHierarchy());
    }
    GameObject* Cue() { return AnyNamed("Replay Cue"); }
};

TEST_F(Flight, TheDrawerSlidesBackInOnceABoostIsUsed) {
    for (const char* boost : {"Bombs", "Bowling Ball", "Big Win"}) {
        SCOPED_TRACE(boost);
        Load(kAllGoOff, 1, 1, 1);
        ASSERT_TRUE(RunUntil([&] { return !gameplay->starting; }));
        OpenDrawer();
        ASSERT_TRUE(DrawerOut());
        Tap(Named(boost));
        EXPECT_TRUE(RunUntil([&] { return !DrawerOut(); }, 30)) << "the board stays dimmed";
    }
}

TEST_F(Flight, WhenEveryBombHasGoneOffTheFastReplaySaysThatAReplayIsTheWayOn) {
    Load(kAllGoOff, 0, 0, 1);
    ASSERT_TRUE(RunUntil([&] { return !gameplay->starting; }));
    OpenDrawer();
    Tap(Named("Bombs"));
    ASSERT_EQ(Count(Constants::BOMB_TAG), 20);
    world().Frames(30);
    ASSERT_FALSE(Cue()->activeInHierarchy()) << "not while the bombs fly";

    // Every bomb goes off on the spikes or the saw, or is thrown out over the walls and falls
    // away; nothing of the attempt is left.
    ASSERT_TRUE(RunUntil([&] { return Count(Constants::BOMB_TAG) == 0; }, 60 * 20));
    ASSERT_FALSE(world().FindObjectOfType<Win>()->fireworcksActive);
    const int frames = [&] {
        for (int i = 0; i < 60 * 5; ++i, world().Frame())
            if (Cue()->activeInHierarchy()) return i;
        return -1;
    }();
    EXPECT_GE(frames, 0) << "the fast replay never says that the attempt is over";
    EXPECT_LE(frames, 60 * 2);
}

// A bomb out over the walls falls past every screen and never reaches a spike: it is gone once
// it is below the board, not left falling for ever with the attempt waiting on it.
TEST_F(Flight, ABombThrownOutOfTheBoardIsGone) {
    Load(kAllGoOff, 0, 0, 1);
    ASSERT_TRUE(RunUntil([&] { return !gameplay->starting; }));
    OpenDrawer();
    Tap(Named("Bombs"));
    std::vector<GameObject*> bombs = world().FindGameObjectsWithTag(Constants::BOMB_TAG);
    ASSERT_FALSE(bombs.empty());
    Ref<GameObject> out(bombs.front());
    out->transform().SetPosition({-20, 8, 0});
    EXPECT_TRUE(RunUntil([&] { return !out; }, 60 * 8)) << "a bomb outside the board stays";
}

TEST_F(Flight, WithTheDrawerOutTheFirstTapOnFastReplayReplays) {
    Load(kOneScreen, 1, 1, 1);
    ASSERT_TRUE(RunUntil([&] { return !gameplay->starting; }));
    OpenDrawer();
    Ref<Gameplay> before = gameplay;
    Tap(Named("Fast Replay"));
    world().Frames(95);  // the 1.5 s of the leaving transition
    EXPECT_FALSE(before) << "the level did not reload";
}

}  // namespace
}  // namespace zv::test
