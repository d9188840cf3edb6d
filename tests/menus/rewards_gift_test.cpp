// The gift box of a three-star result: the prize table and its odds, what each prize stores,
// the three taps with their animations and sounds, showing it again, and its place in a
// level scene.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/app/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/InputRouter.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/level/build/LevelFile.h"
#include "game/level/play/Star.h"
#include "game/rewards/Gift.h"
#include "game/rewards/GiftBox.h"
#include "game/rewards/GiftCanvas.h"

namespace zv::test {
namespace {

// A gift box alone over an empty screen.
const int kGiftScene = RegisterScene("GiftTest", [](World& w) {
    GameObject* cam = w.CreateObject("Main Camera");
    cam->SetTag(Constants::MAIN_CAMERA_TAG);
    cam->AddComponent<Camera>();
    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    BuildGiftBox(&canvas->transform());
});

// Keeps raw pointers to the box and its Gift, which belong to the loaded scene. A test that loads
// another scene must point both at the new gift before it calls Tap or State.
class GiftTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        ASSERT_TRUE(engine.world().LoadSceneNow("Loading"));
        engine.Frames(1);
        // The instance is read only after this load, since from then on it stands for the gift of
        // the scene just loaded.
        ASSERT_TRUE(engine.world().LoadSceneNow("GiftTest"));
        ASSERT_TRUE(GiftCanvas::instance && GiftCanvas::instance->gift);
        box = GiftCanvas::instance->gift.get();
        gift = box->GetComponent<Gift>();
    }
    // Presses and releases at the box's current place on the screen, so the tap goes through the
    // input router as a player's would and anything lying over the box could take it. The single
    // frame lets the game react; an animation state may need more frames before it shows.
    void Tap() {
        Vec2 at = Canvas::WorldToScreen(box->transform().position().xy());
        engine.input().PointerDown(at);
        engine.input().PointerUp(at);
        engine.Frames(1);
    }
    std::string State() { return box->GetComponent<Animator>()->currentState(); }
    static bool Playing(const std::string& name) {
        // The first entry with the name decides, and one without a source counts as not playing.
        for (const Sound& s : AudioManager::instance->sounds)
            if (s.name == name) return s.source && s.source->isPlaying();
        return false;
    }
    // A snapshot of the stored coins and boosts. Comparing whole snapshots also catches a prize
    // that changes a second amount besides its own.
    static std::map<std::string, int> Totals() {
        std::map<std::string, int> t;
        for (const char* key : {Constants::COIN_COUNT, Constants::BOMB_BOOST_COUNT,
                                Constants::GLASS_BOOST_COUNT, Constants::BOWLING_BALL_BOOST_COUNT})
            t[key] = GamePrefs::GetInt(key);
        return t;
    }

    Engine engine;
    GameObject* box = nullptr;
    Gift* gift = nullptr;
};

TEST(GiftPrizeTest, TheOddsAreFiveTenTenTenTenAndFiftySixInAHundredAndOne) {
    std::map<Gift::Prize, int> seen;
    // Both ends count, which makes 101 draws: 5 + 10 + 10 + 10 + 10 + 56 = 101. PrizeFor takes the
    // draw as an argument, so no random number is involved and the counts are exact.
    for (int r = 0; r <= 100; ++r)
        ++seen[Gift::PrizeFor(r)];
    EXPECT_EQ(seen[Gift::Prize::Coins500], 5);
    EXPECT_EQ(seen[Gift::Prize::Coins250], 10);
    EXPECT_EQ(seen[Gift::Prize::Bombs], 10);
    EXPECT_EQ(seen[Gift::Prize::Glasses], 10);
    EXPECT_EQ(seen[Gift::Prize::BowlingBalls], 10);
    EXPECT_EQ(seen[Gift::Prize::Coins50], 56);
}

TEST_F(GiftTest, EachDrawGivesItsPictureTextAndStoredAmount) {
    struct Case {
        int r;
        const char* key;
        int amount;
        const char* text;
        std::shared_ptr<Sprite> Gift::*sprite;
    };
    // Draws that win the same prize need not be neighbours: 91 gives 250 coins, 94 gives bowling
    // balls and 95 falls back to 50 coins.
    const Case cases[] = {
        {0, Constants::COIN_COUNT, 500, "500", &Gift::coinSprite},
        {40, Constants::COIN_COUNT, 500, "500", &Gift::coinSprite},
        {50, Constants::COIN_COUNT, 50, "50", &Gift::coinSprite},
        {100, Constants::COIN_COUNT, 50, "50", &Gift::coinSprite},
        {95, Constants::COIN_COUNT, 50, "50", &Gift::coinSprite},
        {91, Constants::COIN_COUNT, 250, "250", &Gift::coinSprite},
        {12, Constants::BOMB_BOOST_COUNT, 2, "X 2", &Gift::bombSprite},
        {3, Constants::GLASS_BOOST_COUNT, 2, "X 2", &Gift::glassSprite},
        {94, Constants::BOWLING_BALL_BOOST_COUNT, 2, "X 2", &Gift::bowlingBallSprite},
    };
    for (const Case& c : cases) {
        // The rows share one store, so each expectation starts from what is stored at that moment.
        // The coin rows add 500, 500, 50, 50, 50 and 250, which is 1400 by the end.
        std::map<std::string, int> expected = Totals();
        expected[c.key] += c.amount;
        gift->GivePrize(c.r);
        EXPECT_EQ(Totals(), expected) << "r = " << c.r;
        EXPECT_EQ(gift->text->text, c.text) << "r = " << c.r;
        // The row names a sprite field by member pointer, so the picture is compared with the one
        // this very gift holds.
        EXPECT_EQ(gift->giftImage->sprite, gift->*c.sprite) << "r = " << c.r;
    }
}

TEST_F(GiftTest, WithNoStoredCoinsA250GiftStores250) {
    ASSERT_FALSE(GamePrefs::HasKey(Constants::COIN_COUNT));
    gift->GivePrize(1);
    // The fallback of -1 tells a missing key apart from a stored amount.
    EXPECT_EQ(GamePrefs::GetInt(Constants::COIN_COUNT, -1), 250);
}

TEST_F(GiftTest, ThreeTapsRevealOpenAndCloseIt) {
    EXPECT_FALSE(box->activeSelf());
    // The second tap draws at random; a fixed seed makes it the same prize on every run. The
    // checks below name no particular prize.
    Random::Seed(5);
    GiftCanvas::instance->EnableGift();
    // Half a second at 60 frames a second, enough for the appearing animation to give way to the
    // resting state.
    engine.Frames(30);
    EXPECT_TRUE(box->activeSelf());
    EXPECT_EQ(State(), "wait");
    EXPECT_EQ(gift->taps(), 0);

    Tap();
    EXPECT_EQ(gift->taps(), 1);
    EXPECT_FALSE(gift->prizeDrawn());
    engine.Frames(2);
    EXPECT_EQ(State(), "shake");
    EXPECT_TRUE(Playing("giftSpin"));

    // Taken after the first tap, so a difference below can come only from the second. The prize is
    // stored as it is drawn, without waiting for the closing tap.
    std::map<std::string, int> before = Totals();
    Tap();
    EXPECT_EQ(gift->taps(), 2);
    EXPECT_TRUE(gift->prizeDrawn());
    EXPECT_FALSE(Playing("giftSpin"));
    EXPECT_TRUE(Playing("star1"));
    EXPECT_NE(gift->giftImage->sprite, gift->giftSprite);
    EXPECT_FALSE(gift->text->text.empty());
    EXPECT_NE(Totals(), before);
    engine.Frames(12);
    EXPECT_TRUE(Playing("star2"));  // the opening animation's sound

    std::map<std::string, int> drawn = Totals();
    // The closing tap also puts back the wrapped picture and the empty text, so the next showing
    // does not reveal the old prize.
    Tap();
    EXPECT_FALSE(box->activeSelf());
    EXPECT_EQ(gift->giftImage->sprite, gift->giftSprite);
    EXPECT_TRUE(gift->text->text.empty());
    EXPECT_EQ(Totals(), drawn);  // one prize per showing

    // Shown again, it starts over at the first tap.
    GiftCanvas::instance->EnableGift();
    engine.Frames(1);
    EXPECT_EQ(gift->taps(), 0);
    EXPECT_FALSE(gift->prizeDrawn());
    EXPECT_EQ(State(), "appear");
}

TEST_F(GiftTest, ALevelsThreeStarResultOffersItsOwnGift) {
    std::vector<int> levels = LevelFile::Available();
    ASSERT_FALSE(levels.empty());
    ASSERT_TRUE(engine.world().LoadSceneNow("Level" + std::to_string(levels[0])));
    GameObject* levelGift = GiftCanvas::instance->gift.get();
    ASSERT_NE(levelGift, nullptr);
    EXPECT_NE(levelGift, box);  // the test scene's box went with its scene
    EXPECT_FALSE(levelGift->activeSelf());
    // The last star of the chain offers the gift along with the buttons; the gift rides on the
    // result, which shows by then.
    Transform* result = levelGift->transform().parent();
    ASSERT_EQ(result->gameObject()->name(), "Win Stars");
    // activeSelf reports only an object's own flag, so the gift could be switched on and still be
    // hidden under an inactive result.
    result->gameObject()->SetActive(true);
    Transform* lastStar = result->Find("Star 3");
    ASSERT_NE(lastStar, nullptr);
    Star* star = lastStar->gameObject()->GetComponent<Star>();
    ASSERT_NE(star, nullptr);
    // Called directly, in place of playing the whole star chain through.
    star->ButtonsActive();
    EXPECT_TRUE(levelGift->activeSelf());
    // Nothing of the level lies over it: a tap reaches it.
    box = levelGift;
    gift = box->GetComponent<Gift>();
    engine.Frames(30);
    Tap();
    EXPECT_EQ(gift->taps(), 1);
}

}  // namespace
}  // namespace zv::test
