// The boosts in flight, in the real level scene, as a player meets them: the drawer gets out of
// the way.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zv::test
