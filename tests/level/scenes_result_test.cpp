// The end of an attempt in the real level scene, as a player meets it: a replay from the result
// panel leaves nothing of the result on the board, and a big win catches the ball.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <algorithm>
#include <array>
#include <functional>

#include "engine/app/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/level/build/LevelFile.h"
#include "game/level/play/Win.h"
#include "support/BoostSceneFixture.h"

namespace zv::test {
namespace {

/// One screen: the ball drops straight into the cup below the drop.
const char* kStraightIn = R"({
  "level": 9, "screens": 1, "bumperCount": 2, "bumpersForTreeStar": 1,
  "drop": {"x": 0}, "reentry": {"side": "none", "x": 0},
  "walls": [{"points": [[-5.55, 0.2], [-5.55, 20]]}, {"points": [[5.55, 0.2], [5.55, 20]]}],
  "cup": {"position": [0, 2.6]},
  "spikes": [{"position": [-3.4, 0.4], "width": 4.2}, {"position": [3.4, 0.4], "width": 4.2}]
})";

class Result : public BoostSceneFixture {
  protected:
    /// Texts drawn on the screen, but those of the controls (the HUD: top bar, buttons).
    std::vector<std::string> TextsShown() {
        std::vector<std::string> out;
        Transform* bar = Named("HUD") ? &Named("HUD")->transform() : nullptr;
        for (Text* t : world().FindObjectsOfType<Text>()) {
            if (!t->gameObject()->activeInHierarchy() || t->text.empty()) continue;
            bool inBar = false;
            for (Transform* p = &t->transform(); p && !inBar; p = p->parent())
                inBar = p == bar;
            if (!inBar) out.push_back(t->text);
        }
        return out;
    }
};

TEST_F(Result, AReplayFromTheResultLeavesNoGiftAndNoTimeOverTheBoard) {
    Load(kStraightIn, 0, 0, 0, 11, true);
    ASSERT_TRUE(RunUntil([&] { return !gameplay->starting; }));
    Tap(Named("Go Button"));
    GameObject* replay = AnyNamed("Result Replay");
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(RunUntil([&] { return replay->activeInHierarchy(); }, 1200));
    GameObject* gift = AnyNamed("Gift");
    GameObject* time = AnyNamed("Attempt Time");
    ASSERT_NE(gift, nullptr);
    world().Frames(30);
    ASSERT_TRUE(gift->activeInHierarchy()) << "three stars offer the gift";
    // Drawn over the spinning win ball, not under it.
    std::vector<GameObject*> order;
    std::function<void(Transform*)> walk = [&](Transform* t) {
        order.push_back(t->gameObject());
        for (Transform* c : t->children())
            walk(c);
    };
    for (Transform* root : world().roots())
        walk(root);
    const auto at = [&](GameObject* o) { return std::find(order.begin(), order.end(), o); };
    EXPECT_LT(at(AnyNamed("Win Ball")), at(gift)) << "the win ball hides the gift";
    ASSERT_TRUE(time->activeInHierarchy());

    Tap(replay);
    // The scene reloads 1.5 s later; until then the board shows no piece of the result.
    for (int i = 0; i < 80; ++i) {
        EXPECT_FALSE(gift->activeInHierarchy()) << "frame " << i;
        EXPECT_FALSE(time->activeInHierarchy()) << "frame " << i;
        const std::vector<std::string> texts = TextsShown();
        EXPECT_TRUE(texts.empty()) << "frame " << i << ": " << texts.front();
        if (::testing::Test::HasFailure()) break;
        world().Frame();
    }
}

// A big win spent on level 3 with no bumper: the ball falls into the widened cup and wins.
TEST_F(Result, ABigWinCatchesTheBallThatFallsIntoTheWidenedCup) {
    std::ifstream file(LevelFile::PathFor(3));
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    Load(text, 1, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return !gameplay->starting; }));
    OpenDrawer();
    Tap(Named("Big Win"));
    Win* cup = world().FindObjectOfType<Win>();
    ASSERT_TRUE(cup->big);
    world().Frames(90);  // widened, and the drawer back in
    Tap(Named("Go Button"));
    EXPECT_TRUE(RunUntil([&] { return cup->fireworcksActive; }, 60 * 15))
        << "no win: the ball lies at " << [&] {
               GameObject* b = world().FindWithTag(Constants::BALL_TAG);
               return b ? std::to_string(b->transform().position().x) + ", " +
                              std::to_string(b->transform().position().y)
                        : std::string("(gone)");
           }();
    const Vec3 at = gameplay->winBallPosition, c = cup->transform().position();
    EXPECT_LT(std::fabs(at.x - c.x), 3.7f) << "won inside the bowl's width";
    EXPECT_GT(at.y, c.y - 0.6f);
    // The ball stays in the bowl, and a replay gives the cup its own floor back.
    world().Frames(60);
    ASSERT_NE(world().FindWithTag(Constants::BALL_TAG), nullptr);
    EXPECT_LT(std::fabs(world().FindWithTag(Constants::BALL_TAG)->transform().position().y - c.y),
              1.f);
}

// The lost panel of a level never won: a dash for the best time, no large empty middle when
// no video is offered, and a watch-video button that says it buys a hint when one is.
TEST_F(Result, TheLostPanelSaysWhatItOffersAndHasNoEmptyMiddle) {
    auto centreY = [&](const char* name) {
        std::array<Vec2, 4> c = AnyNamed(name)->GetComponent<RectTransform>()->WorldCorners();
        return std::pair{std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                         std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
    };
    for (bool video : {false, true}) {
        SCOPED_TRACE(video ? "a video is offered" : "no video");
        if (!video) Settings::Get().Set("ads.fill_rate", 0.0);  // no advert to show
        Load(kStraightIn, 0, 0, 0, 11, true);
        world().Frames(60);  // the house video loads, or fails to
        Settings::Get().Reset();
        gameplay->lose = true;
        world().Frames(2);
        GameObject* watch = AnyNamed("Watch Video");
        ASSERT_EQ(watch->activeInHierarchy(), video);
        EXPECT_EQ(AnyNamed("Best Time")->GetComponent<Text>()->text, "\u2013");
        if (HasFailure()) return;
        // From the words' last line down to the panel's buttons.
        const float gap = centreY("Lost Hint").first - centreY("Replay Button").second;
        if (video) {
            GameObject* caption = AnyNamed("Watch Video Caption");
            ASSERT_TRUE(caption->activeInHierarchy());
            EXPECT_NE(caption->GetComponent<Text>()->text.find("hint"), std::string::npos);
            EXPECT_GT(centreY("Lost Hint").first, centreY("Watch Video").second);
        } else {
            EXPECT_LE(gap, 4.f) << "an empty middle of " << gap << " units";
        }
    }
}

}  // namespace
}  // namespace zv::test
