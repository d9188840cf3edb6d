// The daily reward table of the menu.
#include "game/rewards/DailyRewardPanel.h"

#include <string>

#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/base/ButtonScript.h"
#include "game/base/Constants.h"
#include "game/base/SceneKit.h"
#include "game/rewards/DailyReward.h"
#include "game/rewards/RewardHand.h"

namespace zv {

namespace {

const Color kTitle = Color::Rgb(255, 240, 200);
const Color kInk = Color::Rgb(44, 34, 110);

struct DayLook {
    const char* card;
    const char* icon;
    const char* amount;
};

// What each day shows; the amounts are what its counters bring.
const DayLook kDays[] = {
    {"Sprites/Reward/day", "Sprites/Reward/coin", "100"},
    {"Sprites/Reward/day", "Sprites/Reward/coin", "200"},
    {"Sprites/Reward/day", "Sprites/Reward/coin", "300"},
    {"Sprites/Reward/day", "Sprites/Reward/coin", "400"},
    {"Sprites/Reward/day", "Sprites/Reward/coin", "500"},
    {"Sprites/Reward/day", "Sprites/Reward/coin", "600"},
    {"Sprites/Reward/dayBoost", Constants::BOWLING_BALL_PATH, "X 2"},
    {"Sprites/Reward/dayBoost", Constants::BOMB_PATH, "X 2"},
    {"Sprites/Reward/dayBoost", "Sprites/Reward/glass", "X 2"},
};

using Claim = void (DailyReward::*)();
const Claim kClaims[] = {&DailyReward::Day1, &DailyReward::Day2, &DailyReward::Day3,
                         &DailyReward::Day4, &DailyReward::Day5, &DailyReward::Day6,
                         &DailyReward::Day7, &DailyReward::Day8, &DailyReward::Day9,
                         &DailyReward::Day10};

Image* Icon(const std::string& name, Transform* parent, Vec2 pos, Vec2 size,
            const std::string& sprite) {
    Image* img = kit::AddImage(kit::Ui(name, parent, pos, size), sprite);
    img->preserveAspect = true;
    return img;
}

// A reward on a day card: its image with the amount below it.
void Reward(Transform* card, float x, float iconSize, const std::string& sprite,
            const std::string& amount) {
    Icon("Reward", card, {x, -2}, {iconSize, iconSize}, sprite);
    kit::AddText(kit::Ui("Amount", card, {x, -82}, {200, 56}), amount, 46, true, kInk);
}

// One day: the entry object holds the card (the button), its name, its rewards and the mark
// shown once it is claimed.
GameObject* Day(int n, Transform* parent, Vec2 pos, bool grand, DailyReward* table,
                GameObject*& okMark) {
    Vec2 size = grand ? Vec2{790, 270} : Vec2{250, 270};
    GameObject* entry = kit::Ui("Day " + std::to_string(n), parent, pos, size);
    const char* card = grand ? "Sprites/Reward/dayGrand" : kDays[n - 1].card;
    GameObject* button = kit::MakeButton("Button", &entry->transform(), {0, 0}, size, card,
                                         [t = Ref<DailyReward>(table), claim = kClaims[n - 1]] {
                                             if (t) (t.get()->*claim)();
                                         });
    button->AddComponent<ButtonScript>();
    Transform* bt = &button->transform();
    kit::AddText(kit::Ui("Name", bt, {0, 98}, {size.x - 40, 50}), "DAY " + std::to_string(n), 40,
                 true, Color::White());
    if (grand) {
        Reward(bt, -255, 120, "Sprites/Reward/coin", "600");
        Reward(bt, -85, 110, Constants::BOWLING_BALL_PATH, "X 2");
        Reward(bt, 85, 110, Constants::BOMB_PATH, "X 2");
        Reward(bt, 255, 120, "Sprites/Reward/glass", "X 2");
    } else {
        Reward(bt, 0, 120, kDays[n - 1].icon, kDays[n - 1].amount);
    }
    // The mark sits on the entry, not the card, so that the card's faded look leaves it bright;
    // it is stamped on the reward's lower right, clear of the amount.
    Vec2 markAt = grand ? Vec2{size.x / 2 - 44, -size.y / 2 + 50} : Vec2{62, 4};
    okMark = kit::Ui("Claimed", &entry->transform(), markAt, {96, 96});
    kit::AddImage(okMark, "Sprites/Reward/claimed");
    okMark->SetActive(false);
    return entry;
}

}  // namespace

GameObject* BuildDailyRewardPanel(Transform* canvas) {
    GameObject* root = kit::Fill("Daily Reward", canvas);
    // The dim layer takes every press that misses the panel, so the menu below stays still.
    kit::AddImage(root, "", kit::Dim(0.78f))->raycastTarget = true;
    auto* table = root->AddComponent<DailyReward>();
    Transform* rt = &root->transform();

    GameObject* panel = kit::Ui("Panel", rt, {0, -20}, {960, 1580});
    kit::AddImage(panel, "Sprites/Reward/table")->raycastTarget = true;
    Transform* pt = &panel->transform();
    kit::AddText(kit::Ui("Title", pt, {-20, 660}, {660, 110}), "DAILY REWARD", 76, true, kTitle);
    kit::AddText(kit::Ui("Subtitle", pt, {0, 585}, {760, 56}), "A new gift every four hours", 38,
                 false, Color::Rgb(255, 225, 235));
    GameObject* close = kit::MakeButton("Close", pt, {415, 715}, {110, 110}, "Sprites/UI/cross",
                                        [t = Ref<DailyReward>(table)] {
                                            if (t) t->CloseTable();
                                        });
    close->AddComponent<ButtonScript>();
    close->GetComponent<Button>()->BindKey(Key::Escape);

    // The four totals, each an image the flying counters land on and the number beside it.
    struct Total {
        const char* name;
        const char* sprite;
        Ref<GameObject>* counter;
        Ref<Text>* text;
    };
    const Total totals[] = {
        {"Coins", "Sprites/Reward/coin", &table->coinCounter, &table->coinText},
        {"Bombs", Constants::BOMB_PATH, &table->bombCounter, &table->bombText},
        {"Bowling Balls", Constants::BOWLING_BALL_PATH, &table->bowlingCounter,
         &table->bowlingText},
        {"Glasses", "Sprites/Reward/glass", &table->glassCounter, &table->glassText},
    };
    for (int i = 0; i < 4; ++i) {
        float x = (i - 1.5f) * 215.f;
        GameObject* slot = kit::Ui(totals[i].name, pt, {x, 440}, {205, 88});
        kit::AddImage(slot, "Sprites/Reward/slot");
        Image* icon = Icon("Icon", &slot->transform(), {-62, 2}, {84, 84}, totals[i].sprite);
        *totals[i].counter = icon->gameObject();
        *totals[i].text = kit::AddText(kit::Ui("Total", &slot->transform(), {38, 0}, {110, 60}),
                                       "0", 44, true, kit::kPaleGold);
    }
    table->coinImage = Sprite::Load("Sprites/Reward/coin");
    table->bombImage = Sprite::Load(Constants::BOMB_PATH);
    table->bowlingImage = Sprite::Load(Constants::BOWLING_BALL_PATH);
    table->glassImage = Sprite::Load("Sprites/Reward/glass");

    GameObject* clock = kit::Ui("Countdown", pt, {0, 345}, {600, 70});
    table->time = kit::AddText(clock, "", 48, true, kit::kPaleBlue);

    // Days one to nine in three rows, day ten across the bottom.
    for (int n = 1; n <= 10; ++n) {
        bool grand = n == 10;
        int i = n - 1;
        Vec2 pos = grand ? Vec2{0, -600} : Vec2{(i % 3 - 1) * 270.f, 175 - (i / 3) * 258.f};
        GameObject* ok = nullptr;
        GameObject* day = Day(n, pt, pos, grand, table, ok);
        table->days.push_back(day);
        table->okDays.push_back(ok);
    }

    // The hand points up at the claimable day from below its reward.
    GameObject* hand = kit::Ui("Hand", pt, {0, 0}, {0, 0});
    GameObject* handImage = kit::Ui("Image", &hand->transform(), {62, -36}, {150, 185});
    kit::Rect(handImage)->SetPivot({0.3f, 0.9f});
    kit::AddImage(handImage, "Sprites/UI/hand1");
    hand->AddComponent<RewardHand>()->dailyReward = root;
    hand->SetActive(false);
    table->hand = hand;

    root->SetActive(false);
    return root;
}

namespace {

// A page to look at the table: the menu's backdrop with the table open.
const int kGallery = RegisterScene("DailyRewardGallery", [](World& w) {
    kit::MainCamera(w);
    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    kit::AddImage(kit::Fill("Backdrop", &canvas->transform()), Constants::BACKGROUND_1);
    BuildDailyRewardPanel(&canvas->transform())->SetActive(true);
});

}  // namespace
}  // namespace zv
