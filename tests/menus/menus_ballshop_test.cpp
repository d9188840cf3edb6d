// The ball shop through the real scene: prices and star gates against the player's totals,
// buying by pointer presses, the withdrawn offer, choosing a skin and the glow that follows it,
// and the star total over levels 1 to 99.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/base/GamePrefs.h"
#include "game/menus/BallMenu.h"
#include "game/menus/BallSkins.h"
#include "game/menus/ChangeBallSprite.h"
#include "game/menus/SelectBall.h"
#include "support/MenuTestKit.h"

using namespace zv;
using namespace zv::menutest;

namespace {

// Labels are compared with this by exact equality, so it has to match the shop's own red component
// for component.
const Color kRed = Color::Rgb(255, 70, 80);

// Drives the real shop scene. Tests that need stored progress write it before Open(), so the shop
// starts from it; those that set menu fields directly do so after Open(), as the fields belong to
// the loaded scene.
class BallShop : public ::testing::Test {
  protected:
    Engine engine;
    // Bound to the engine above, so it must stay declared after it: members are initialised in
    // declaration order.
    World& w = engine.world();

    // Returns nothing because the ASSERT macros need a void function; the result is handed over in
    // the menu field. Each call looks the menu up again, so a test can open the shop several
    // times, as the price test does.
    void Open() {
        ASSERT_TRUE(w.LoadSceneNow("Loading"));
        ASSERT_TRUE(w.LoadSceneNow("Ball"));
        engine.Frames(3);
        menu = w.FindObjectOfType<BallMenu>();
        ASSERT_NE(menu, nullptr);
    }
    // The number of a skin is its index here, in BallSkins() and in the stored key, such as
    // "ball5Unlocked".
    GameObject* Skin(int n) { return menu->balls[n].get(); }
    Text* Label(int n, const char* part) {
        return Skin(n)
            ->transform()
            .Find(std::string(part) + "/Label")
            ->gameObject()
            ->GetComponent<Text>();
    }
    // Reads the part's own active flag, not whether its parents are active too.
    bool Shown(int n, const char* part) {
        return Skin(n)->transform().Find(part)->gameObject()->activeSelf();
    }
    bool Pressable(int n) { return Skin(n)->GetComponent<Button>()->interactable(); }
    // Sets the player's totals as stored values, spread over levels for the stars.
    static void Give(int coins, int stars) {
        GamePrefs::SetInt("coinCount", coins);
        // Three stars a level from level 1, the rest on the last: 60 stars fill levels 1 to 20,
        // and 7 would give 3, 3 and 1. Zero stars write no level key.
        for (int n = 1; stars > 0; ++n, stars -= 3)
            GamePrefs::SetInt("Level" + std::to_string(n) + "Stars", std::min(3, stars));
    }

    BallMenu* menu = nullptr;
};

TEST_F(BallShop, AFreshInstallOwnsTheStarBallAndShowsItWithNothingChosen) {
    Open();
    // The test has stored nothing, so opening the shop must have written this itself.
    EXPECT_EQ(GamePrefs::GetInt("ball0Unlocked"), 1);
    EXPECT_FALSE(Shown(0, "Stars Needed"));
    EXPECT_FALSE(Shown(0, "Price"));
    EXPECT_TRUE(Pressable(0));
    for (int n = 1; n <= 20; ++n) {
        EXPECT_TRUE(Shown(n, "Price")) << n;
        EXPECT_FALSE(Pressable(n)) << n;
    }
    // Every picture that shows the chosen skin falls back to the star ball.
    GameObject* probe = GameObject::Create("Probe");
    // The component needs only an Image beside it to show which sprite it picks, apart from the
    // shop's cards.
    probe->AddComponent<Image>();
    probe->AddComponent<ChangeBallSprite>();
    engine.Frames(2);
    EXPECT_EQ(probe->GetComponent<Image>()->sprite->path(), "Sprites/Ball/starBall");
    // A stored path that names no known skin must give the star ball too, not an empty picture.
    // One frame is enough, so the stored value is followed while the scene runs.
    GamePrefs::SetString("selectedBall", "Sprites/Ball/noSuchBall");
    engine.Frame();
    EXPECT_EQ(probe->GetComponent<Image>()->sprite->path(), "Sprites/Ball/starBall");
    // Ball 4 has not been bought here: the picture follows the stored choice without asking who
    // owns it.
    GamePrefs::SetString("selectedBall", "Sprites/Ball/ball4");
    engine.Frame();
    EXPECT_EQ(probe->GetComponent<Image>()->sprite->path(), "Sprites/Ball/ball4");
}

TEST_F(BallShop, PriceAndStarLabelsTurnRedWhenShortAndTheButtonFollowsBoth) {
    const BallSkin& s = BallSkins()[9];
    struct Case {
        int coins, stars;
        bool priceRed, starRed, pressable;
    };
    // One coin short, one star short, exactly enough, and more than enough. The third case fixes
    // the limit: a total equal to the requirement passes.
    const Case cases[] = {
        {s.cost - 1, s.starsRequired, true, false, false},
        {s.cost, s.starsRequired - 1, false, true, false},
        {s.cost, s.starsRequired, false, false, true},
        {s.cost + 500, s.starsRequired + 4, false, false, true},
    };
    for (const Case& c : cases) {
        Open();
        // Set on the open menu rather than stored, so the labels and the button must follow these
        // fields within a frame.
        menu->coins = c.coins;
        menu->stars = c.stars;
        engine.Frame();
        SCOPED_TRACE(testing::Message() << c.coins << " coins, " << c.stars << " stars");
        EXPECT_EQ(Label(9, "Price")->text, std::to_string(s.cost));
        EXPECT_EQ(Label(9, "Stars Needed")->text, std::to_string(s.starsRequired));
        EXPECT_EQ(Label(9, "Price")->color() == kRed, c.priceRed);
        EXPECT_EQ(Label(9, "Price")->color() == Color::White(), !c.priceRed);
        EXPECT_EQ(Label(9, "Stars Needed")->color() == kRed, c.starRed);
        EXPECT_EQ(Pressable(9), c.pressable);
    }
}

TEST_F(BallShop, PurchasesAppendToTheBoughtListInOrderAndSpendTheCoins) {
    Give(5000, 60);
    Open();
    Shot(engine, "shop");
    GameObject* unlock = menu->unlockButton.get();
    // The first press only brings up the offer with its price; nothing is spent until the offer
    // itself is pressed.
    TapObject(engine, Skin(7));
    ASSERT_TRUE(unlock->activeSelf());
    EXPECT_EQ(unlock->GetComponentInChildren<Text>()->text, std::to_string(BallSkins()[7].cost));
    Shot(engine, "shop-offer");
    TapObject(engine, unlock);
    EXPECT_FALSE(unlock->activeSelf());
    // Each purchase adds the skin's number and a dot. The order is that of buying, not of number,
    // so 7 and then 3 reads "7.3." below.
    EXPECT_EQ(GamePrefs::GetString("unlockedBalls"), "7.");
    EXPECT_EQ(GamePrefs::GetInt("ball7Unlocked"), 1);
    const int left = 5000 - BallSkins()[7].cost;
    EXPECT_EQ(GamePrefs::GetInt("coinCount"), left);
    EXPECT_EQ(menu->coinTotal->text, std::to_string(left));
    // A purchase does not choose the skin.
    EXPECT_EQ(GamePrefs::GetString("selectedBall"), "");

    TapObject(engine, Skin(3));
    TapObject(engine, unlock);
    EXPECT_EQ(GamePrefs::GetString("unlockedBalls"), "7.3.");
    EXPECT_EQ(GamePrefs::GetInt("coinCount"), left - BallSkins()[3].cost);
    // The cards get a frame to catch up with the purchase before their labels are checked.
    engine.Frame();
    EXPECT_FALSE(Shown(3, "Price"));
    EXPECT_FALSE(Shown(7, "Stars Needed"));
}

TEST_F(BallShop, PressingTheBackgroundWithdrawsTheOfferWithoutBuying) {
    Give(5000, 60);
    Open();
    TapObject(engine, Skin(4));
    ASSERT_TRUE(menu->unlockButton->activeSelf());
    // The gap between two cards of the list is the shop's background.
    Vec2 between = (ScreenOf(Skin(4)) + ScreenOf(Skin(5))) * 0.5f;
    Tap(engine, between);
    EXPECT_FALSE(menu->unlockButton->activeSelf());
    // A purchase leaves three traces: fewer coins, an entry in the list and the skin's own flag.
    // None may appear.
    EXPECT_EQ(GamePrefs::GetInt("coinCount"), 5000);
    EXPECT_EQ(GamePrefs::GetString("unlockedBalls"), "");
    EXPECT_EQ(GamePrefs::GetInt("ball4Unlocked"), 0);
}

TEST_F(BallShop, ChoosingAnOwnedSkinGrowsSpinsAndShrinksItAndTheShineFollows) {
    // The flag alone makes the skin owned; the bought list stays empty.
    GamePrefs::SetInt("ball5Unlocked", 1);
    Open();
    GameObject* skin = Skin(5);
    SelectBall* sb = skin->GetComponent<SelectBall>();
    Transform& pic = sb->ball->transform();
    // Copied before the press, because the picture leaves its card for the middle of the screen
    // and must return here.
    const Vec3 home = skin->transform().position();
    TapObject(engine, skin);
    EXPECT_FALSE(menu->unlockButton->activeSelf());
    // While a skin is enlarged the list must not scroll away under it.
    EXPECT_FALSE(skin->GetComponentInParent<ScrollRect>()->vertical);
    EXPECT_FALSE(Pressable(4));
    EXPECT_TRUE(sb->darkBackground->activeSelf());
    ASSERT_TRUE(RunUntil(engine, 5, [&] { return menu->buttonsActive; }));
    engine.Frames(6);
    Shot(engine, "shop-enlarged");
    EXPECT_TRUE(sb->rotating);
    EXPECT_GE(pic.localScale().x, 5);
    EXPECT_LT(std::hypot(pic.position().x, pic.position().y), 0.1f);
    EXPECT_TRUE(menu->okButton->activeSelf());
    EXPECT_TRUE(menu->xButton->activeSelf());
    const float a = pic.localAngle();
    engine.Frame();
    // The picture turns by -5 degrees a frame. The remainder keeps the check true across the wrap:
    // from 2 to 357 the plain difference is 355, which becomes -5.
    EXPECT_NEAR(std::remainder(pic.localAngle() - a, 360.f), -5, 1e-3);

    TapObject(engine, menu->okButton.get());
    // The choice is stored at the press, before the shrinking is waited for.
    EXPECT_EQ(GamePrefs::GetString("selectedBall"), BallSkins()[5].spritePath);
    ASSERT_TRUE(RunUntil(engine, 5, [&] { return !sb->scaleDown; }));
    engine.Frame();
    EXPECT_FALSE(menu->okButton->activeSelf());
    EXPECT_FALSE(sb->rotating);
    EXPECT_FALSE(sb->darkBackground->activeSelf());
    // Angle and scale must end at exactly 0 and 1, with nothing left over from the animation; only
    // the position has a tolerance.
    EXPECT_EQ(pic.localAngle(), 0);
    EXPECT_EQ(pic.localScale().x, 1);
    EXPECT_LT(std::hypot(pic.position().x - home.x, pic.position().y - home.y), 0.1f);
    EXPECT_TRUE(skin->GetComponentInParent<ScrollRect>()->vertical);
    // Skins 0 to 4 and the shine come before it: 5 + 1 = 6.
    EXPECT_EQ(skin->transform().GetSiblingIndex(), 6);  // back in list order, after the shine
    GameObject* shine = menu->shine.get();
    EXPECT_TRUE(shine->activeSelf());
    Vec3 expect = skin->transform().localPosition() + Vec3{0, 50, -100};
    EXPECT_NEAR(shine->transform().localPosition().x, expect.x, 1e-3);
    EXPECT_NEAR(shine->transform().localPosition().y, expect.y, 1e-3);
    EXPECT_NEAR(shine->transform().localPosition().z, expect.z, 1e-3);
    Shot(engine, "shop-chosen");
}

TEST_F(BallShop, CancellingShrinksTheSkinBackWithoutChoosingIt) {
    Open();
    // Ball 0 is owned from the start, so it can be enlarged without any setup.
    TapObject(engine, Skin(0));
    ASSERT_TRUE(RunUntil(engine, 5, [&] { return menu->buttonsActive; }));
    TapObject(engine, menu->xButton.get());
    ASSERT_TRUE(
        RunUntil(engine, 5, [&] { return !Skin(0)->GetComponent<SelectBall>()->scaleDown; }));
    EXPECT_EQ(GamePrefs::GetString("selectedBall"), "");
    engine.Frame();
    EXPECT_TRUE(Pressable(0));
    EXPECT_FALSE(Pressable(3));  // each skin's own state again: not affordable
}

TEST_F(BallShop, TheBackButtonHidesTheShineAndReturnsToTheMenuAfterTheTransition) {
    // Stored before opening, so the shine is already on when the shop appears.
    GamePrefs::SetString("selectedBall", BallSkins()[0].spritePath);
    Open();
    ASSERT_TRUE(menu->shine->activeSelf());
    TapObject(engine, w.FindByName("Back"));
    EXPECT_FALSE(menu->shine->activeSelf());
    // The shop must still be there after 80 frames: the scene changes only when the transition has
    // run.
    engine.Frames(80);
    EXPECT_EQ(w.activeSceneName(), "Ball");
    ASSERT_TRUE(RunUntil(engine, 1, [&] { return w.activeSceneName() == "Start"; }));
}

TEST_F(BallShop, TheStarTotalAddsLevelsOneToNinetyNine) {
    int expected = 0;
    for (int n = 1; n <= 99; ++n) {
        // The stars run 1, 2, 3, 0 and repeat: 24 rounds of 6 for levels 1 to 96, then 1 + 2 + 3
        // for 97 to 99, 150 in all.
        int s = n % 4;
        GamePrefs::SetInt("Level" + std::to_string(n) + "Stars", s);
        expected += s;
    }
    // Levels just outside the range: counting either one would raise the total by 3.
    GamePrefs::SetInt("Level100Stars", 3);
    GamePrefs::SetInt("Level0Stars", 3);
    Open();
    // The sum taken afresh, the menu's field and the label on screen must all agree.
    EXPECT_EQ(BallMenu::CalculateToatalStars(), expected);
    EXPECT_EQ(menu->stars, expected);
    EXPECT_EQ(menu->starTotal->text, std::to_string(expected));
}

TEST_F(BallShop, OnlyLevelsUpToFiftyStoredGiveTheirSum) {
    for (int n = 1; n <= 50; ++n)
        GamePrefs::SetInt("Level" + std::to_string(n) + "Stars", 3);
    Open();
    // 50 levels of 3 stars; levels 51 to 99 have no stored value and add nothing.
    EXPECT_EQ(menu->stars, 150);
}

}  // namespace

// The offer reads "BUY", the coin, then the price, each clear of the next: the price is drawn
// from its left edge, so the coin must end before it (it used to hide the first digit).
TEST_F(BallShop, TheBuyButtonsCoinStandsClearOfThePrice) {
    Give(5000, 60);
    Open();
    TapObject(engine, Skin(1));
    GameObject* unlock = menu->unlockButton.get();
    ASSERT_TRUE(unlock->activeSelf());
    engine.Frame();
    Shot(engine, "ballshop-buy");
    // Left and right edge in world units, taken over all four corners so that their order does not
    // matter.
    auto span = [](GameObject* o) {
        auto* rt = o->GetComponent<RectTransform>();
        std::array<Vec2, 4> c = rt->WorldCorners();
        float lo = c[0].x, hi = c[0].x;
        for (Vec2 p : c) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        return std::pair{lo, hi};
    };
    auto rect = [&](const char* part) {
        return span(unlock->transform().Find(part)->gameObject());
    };
    Text* price = unlock->transform().Find("Price")->gameObject()->GetComponent<Text>();
    // The edges below tell where the digits begin only while the price is aligned left.
    ASSERT_EQ(price->alignment, TextAnchor::MiddleLeft);
    EXPECT_EQ(price->text, "100");
    // From left to right each part ends before the next begins, and the price ends inside the
    // button. Touching edges are allowed.
    EXPECT_LE(rect("Buy").second, rect("Coin").first);
    EXPECT_LE(rect("Coin").second, rect("Price").first) << "the coin covers the price";
    EXPECT_LE(rect("Price").second, span(unlock).second);
}
