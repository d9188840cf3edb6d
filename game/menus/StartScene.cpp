// The menu "Start": the level list climbing up the screen from level 1, the ball marker on the
// player's level, the level panel, the way to the ball shop, the daily reward, the update prompt,
// the Facebook sign-in and the sound switches.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/audio/SoundSettings.h"
#include "game/audio/SoundSwitches.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/base/SceneKit.h"
#include "game/level/build/LevelFile.h"
#include "game/menus/BallButton.h"
#include "game/menus/BallSkins.h"
#include "game/menus/BestRunButton.h"
#include "game/menus/ChangeBallSprite.h"
#include "game/menus/FacebookText.h"
#include "game/menus/LevelButton.h"
#include "game/menus/MainMenu.h"
#include "game/menus/MainMenuBall.h"
#include "game/menus/Portrait.h"
#include "game/menus/StartScene.h"
#include "game/online/AwsManager.h"
#include "game/rewards/DailyRewardPanel.h"

namespace zv {

namespace {

// The bumper allowance of every level that has a file, read once per run.
const std::map<int, int>& BumperAllowances() {
    // The lambda runs at the first call only, and later calls return the same map. A level whose
    // file fails to load gets no entry, so a caller must look its number up with find and choose a
    // default.
    static const std::map<int, int> allowances = [] {
        std::map<int, int> m;
        for (int n : LevelFile::Available())
            if (auto d = LevelFile::Load(LevelFile::PathFor(n))) m[n] = d->bumperCount;
        return m;
    }();
    return allowances;
}

// Measures the object's position from its parent's bottom centre instead of the place it was
// created at. The list's buttons, dots, sign and marker all go through here, so they share the
// coordinates that StartScene::ButtonPosition returns.
GameObject* BottomAnchored(GameObject* o, Vec2 pos) {
    RectTransform* r = kit::Rect(o);
    r->SetAnchors({0.5f, 0}, {0.5f, 0});
    r->SetAnchoredPosition(pos);
    return o;
}

// What the builders below hand on to each other. It is a local of BuildStart and gone once the
// scene is built, so click handlers must capture the MainMenu or a Ref and not this struct.
struct Menu {
    World& w;
    Transform* ct = nullptr;
    MainMenu* menu = nullptr;
    GameObject* content = nullptr;
    std::vector<Ref<GameObject>> buttons;
};

// Builds the masked, scrolling list from back to front: trail, sign, buttons, marker. All places
// come from the same function, so a change of spacing moves everything together.
void BuildLevelList(Menu& m) {
    GameObject* view = kit::Ui("Level List", m.ct, {0, -85}, {1080, 1750});
    view->SetTag(Constants::SCROLL_RECT_TAG);
    view->AddComponent<RectMask2D>();
    // The final entry is taken as the highest shipped level, which needs the numbers in ascending
    // order. With no level files last is 0, and then there is neither a gap nor a sign.
    const std::vector<int> shipped = LevelFile::Available();
    const int last = shipped.empty() ? 0 : shipped.back();
    auto place = [last](int n) { return StartScene::ButtonPosition(n, last); };
    // Leaves 330 + 200 = 530 units above the topmost button. When the shipped levels end before
    // 99, button 99 stands at 330 + 98 * 290 + 230 = 28980, so the list is 29510 high.
    const float height = place(StartScene::kButtons).y + StartScene::kFirstY + 200;
    GameObject* content = kit::Ui("Levels", &view->transform(), {0, 0}, {1080, height});
    content->SetTag(Constants::SCROLL_CONTAINER_TAG);
    RectTransform* cr = kit::Rect(content);
    // Anchor and pivot both sit at the bottom centre, so position 0 shows the list from level 1
    // and a greater height only extends it upwards.
    cr->SetAnchors({0.5f, 0}, {0.5f, 0});
    cr->SetPivot({0.5f, 0});
    cr->SetAnchoredPosition({0, 0});
    // The opening scroll moves the list in steps of nearly ten units a frame until the marker is
    // at or below -1, so it could stop anywhere down to the screen's bottom edge. Starting the
    // list a fraction of a step higher makes it stop with the marker at kMarkerLanding, in the
    // lower middle of the screen, the next levels in view above it.
    {
        // Searches downwards for the highest playable level and stops at the first hit. Level 1 is
        // left out: if nothing above it is playable, top stays 0 and the list keeps its resting
        // position.
        int top = 0;
        for (int n = StartScene::kButtons; n >= 2 && !top; --n)
            if (MainMenu::LevelPlayable(n)) top = n;
        const float step = 10.f * (1 - 1.f / 60);  // one opening step at the fixed frame time
        // The view is centred at -85 and 1750 high, so its lower edge is at -960. These numbers
        // repeat the ones the view was created with and have to change along with them.
        const float viewBottom = -85 - 1750 / 2.f;
        // The marker's world height while the list rests at 0; the 144 is the same drop below the
        // button that places the marker further down. The -10 stands in when only level 1 is
        // playable and fails the test below, so no shift is made.
        const float y0 = top ? (viewBottom + place(top).y - 144) / Constants::CANVAS_UNIT : -10;
        if (y0 > -1) {
            // With y0 = 20 the remainder of -24 by 9.833 is -4.333, and adding one step gives 5.5.
            // The marker then starts at 25.5 and three steps of 9.833 bring it to -4. The addition
            // is needed because fmod keeps the sign of its first argument, which is negative here.
            float shift = std::fmod(StartScene::kMarkerLanding - y0, step);
            if (shift < 0) shift += step;
            cr->SetAnchoredPosition({0, shift * Constants::CANVAS_UNIT});
        }
    }
    m.content = content;
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetViewport(kit::Rect(view));
    scroll->SetContent(cr);
    scroll->horizontal = false;
    scroll->vertical = true;
    Transform* lt = &content->transform();

    // The trail between the buttons first, so the buttons draw over it.
    for (int n = 1; n < StartScene::kButtons; ++n) {
        Vec2 a = place(n), b = place(n + 1);
        // Between ordinary neighbours two dots stand at one and two thirds of the way. The longer
        // stretch after the last shipped level gets four.
        const int dots = n == last ? 4 : 2;
        for (int k = 1; k <= dots; ++k) {
            float t = k / (dots + 1.f);
            // Gives 0.14, 0.28, 0.72 and 0.86 for k = 1 to 4: two dots near each button, with the
            // middle left free for the sign.
            if (n == last) t = k <= 2 ? k * 0.14f : 1 - (5 - k) * 0.14f;
            GameObject* dot = kit::Ui("Trail", lt, {0, 0}, {30, 30});
            BottomAnchored(dot, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
            kit::AddImage(dot, "Sprites/Menu/pathDot");
        }
    }
    // Where the shipped levels end, a sign for the ones still to come.
    if (last > 0 && last < StartScene::kButtons) {
        // The sign stands halfway up the stretch, which is 290 + 230 = 520 units high. It is
        // centred on the list, whichever way the trail swings there.
        Vec2 a = place(last), b = place(last + 1);
        GameObject* sign = kit::Ui("Coming Soon", lt, {0, 0}, {600, 110});
        BottomAnchored(sign, {0, (a.y + b.y) / 2});
        kit::AddImage(sign, "Sprites/Menu/banner");
        kit::AddText(kit::Fill("Label", &sign->transform()), "More levels soon!", 54, true,
                     kit::kGold);
    }

    auto goldStar = Sprite::Load("Sprites/UI/starGold");
    auto blackStar = Sprite::Load("Sprites/UI/starEmpty");
    auto green = Sprite::Load("Sprites/Menu/levelOpen");
    const auto& allowances = BumperAllowances();
    // All 99 buttons are made, including those for levels that have no file yet; these carry a
    // bumper count of 0.
    for (int n = 1; n <= StartScene::kButtons; ++n) {
        auto it = allowances.find(n);
        const int bumpers = it == allowances.end() ? 0 : it->second;
        GameObject* b = kit::MakeButton("Level Button " + std::to_string(n), lt, {0, 0}, {200, 200},
                                        "Sprites/Menu/levelLocked", nullptr);
        BottomAnchored(b, place(n));
        b->SetTag(Constants::LEVEL_BUTTON_TAG);
        // The level number and bumper count are copied into the handler, since the loop's
        // variables are gone by the time of a click. The Ref lets a click do nothing once the menu
        // no longer exists.
        kit::OnClick(b, [r = Ref<MainMenu>(m.menu), n, bumpers] {
            if (!r) return;
            r->PortraitOn(n);
            r->SetBumperText(bumpers);
        });
        GameObject* label = kit::Ui("Number", &b->transform(), {0, 26}, {170, 96});
        Text* text = kit::AddText(label, "", 72, true, Color::White());
        // The button starts with the locked picture, an empty number and three empty stars.
        // LevelButton receives the handles and sprites for its other looks, so nothing about the
        // player's progress is decided here.
        auto* lb = b->AddComponent<LevelButton>();
        lb->levelCount = std::to_string(n);
        lb->levelText = text;
        lb->goldStar = goldStar;
        lb->blackStar = blackStar;
        lb->greenButton = green;
        // Three stars in a smile under the number, inside the disc, so that the marker resting
        // under a button never covers another button's stars.
        GameObject* stars[3];
        const Vec2 at[3] = {{-50, -40}, {0, -52}, {50, -40}};
        for (int s = 0; s < 3; ++s) {
            stars[s] = kit::Ui("Star " + std::to_string(s + 1), &b->transform(), at[s], {54, 54});
            kit::AddImage(stars[s], "Sprites/UI/starEmpty");
        }
        lb->star1 = stars[0];
        lb->star2 = stars[1];
        lb->star3 = stars[2];
        m.buttons.push_back(b);
    }

    // The marker: the player's ball resting under the button of the highest playable level;
    // until one is found it stays under level 1.
    Vec2 first = place(1);
    GameObject* marker = kit::Ui("Ball Marker", lt, {0, 0}, {104, 104});
    // The marker is 104 high, so it reaches from 92 to 196 units below the button's centre. That
    // keeps it clear of the button's own stars, whose lowest edge is 52 + 27 = 79 below.
    BottomAnchored(marker, {first.x, first.y - 144});
    marker->SetTag(Constants::BALL_SHADOW_TAG);
    kit::AddImage(marker, Constants::STAR_BALL_PATH);
    marker->AddComponent<ChangeBallSprite>();
    auto* mb = marker->AddComponent<MainMenuBall>();
    // Handed over after the loop has filled the vector. The order is by level, so index 0 holds
    // level 1's button.
    mb->levels = m.buttons;
    m.menu->scrollContainer = content;
    m.menu->ballShadow = marker;
}

// Builds the bar across the top and gives the menu the handles it needs. The bar spans heights 790
// to 960, and 790 is also the upper edge of the list's view, so the two meet without overlapping.
void BuildTopBar(Menu& m) {
    GameObject* bar = kit::Ui("Top Bar", m.ct, {0, 875}, {1080, 170});
    kit::AddImage(bar, "Sprites/UI/bar");
    Transform* bt = &bar->transform();

    // Sound switches: the speaker unfolds music and effects below it.
    AddSoundSwitches(bar, bt, {-455, 0}, {-455, -150}, {-455, -285}, 120);

    GameObject* fb = kit::MakeButton("Facebook Button", bt, {-315, 0}, {120, 120},
                                     "Sprites/UI/facebook", nullptr);
    kit::OnClick(fb, kit::Call(m.menu, &MainMenu::FbLogin));
    // The manager may not exist, and then the sign-in button is shown. The connection is read
    // once, while the scene is built.
    AwsManager* aws = AwsManager::instance.get();
    fb->SetActive(!(aws && aws->fbConnected));
    m.menu->facebookButton = fb;
    // A player who signed in before and is signed out now is told so on the button.
    GameObject* signedOut = kit::Ui("Signed Out", &fb->transform(), {0, -72}, {190, 40});
    kit::AddText(signedOut, "Signed out", 30, true, kit::kGold);
    signedOut->SetActive(false);
    m.menu->signedOutText = signedOut;

    // The player's stars out of every star of the shipped levels.
    int total = 0;
    // Stars are stored per level, under keys such as "Level7Stars".
    for (int n = 1; n <= StartScene::kButtons; ++n)
        total += GamePrefs::GetInt("Level" + std::to_string(n) + "Stars");
    // Three stars for each level file: 40 files give a label ending in "/120".
    const int most = 3 * static_cast<int>(LevelFile::Available().size());
    GameObject* starIcon = kit::Ui("Star Icon", bt, {-120, 4}, {92, 92});
    kit::AddImage(starIcon, "Sprites/UI/starGold");
    GameObject* starLabel = kit::Ui("Star Total", bt, {40, 0}, {230, 100});
    kit::AddText(starLabel, std::to_string(total) + "/" + std::to_string(most), 56, true,
                 kit::kGold, TextAnchor::MiddleLeft);

    GameObject* gift = kit::MakeButton("Daily Reward Button", bt, {290, 0}, {130, 130},
                                       "Sprites/Menu/gift", nullptr);
    kit::OnClick(gift, kit::Call(m.menu, &MainMenu::OpenDailyReward));

    GameObject* shop = kit::MakeButton("Ball Shop Button", bt, {440, -4}, {150, 150},
                                       "Sprites/Menu/shop", nullptr);
    GameObject* shopBall = kit::Ui("Shop Ball", &shop->transform(), {0, 4}, {96, 96});
    kit::AddImage(shopBall, Constants::STAR_BALL_PATH);
    auto* bb = shopBall->AddComponent<BallButton>();
    // A skin whose sprite is not found is left out, so the rotation holds no empty pictures.
    for (const BallSkin& s : BallSkins())
        if (auto sp = Sprite::Find(s.spritePath)) bb->ballImages.push_back(sp);
    // Every two seconds the shop button shows another skin with a little hop.
    auto* hop = shopBall->AddComponent<Animator>();
    // The ball rests until 1.7 s, swells to 1.18 at 1.8 s and is back to its own size at 2 s,
    // where the loop starts over. The picture is swapped at the peak, so the swap and the hop fall
    // together; move the key and the event as a pair.
    AnimationClip clip("hop", 2.f, true);
    clip.Scale("", {{0, {1, 1}}, {1.7f, {1, 1}}, {1.8f, {1.18f, 1.18f}}, {2.f, {1, 1}}})
        .Event(1.8f, "ChangeBallImage");
    hop->AddState("hop", clip);
    hop->SetEntryState("hop");
    kit::OnClick(shop, kit::Call(m.menu, &MainMenu::LoadBallMenu));
    GameObject* shopCaption = kit::Ui("Shop Caption", &shop->transform(), {0, -72}, {150, 44});
    kit::AddText(shopCaption, "Balls", 34, true, Color::White());

    // The reward panel hangs on the canvas and not on the bar. It may come back null, in which
    // case the menu's dailyReward is null too.
    GameObject* panel = BuildDailyRewardPanel(m.ct);
    if (panel) panel->SetActive(false);
    m.menu->dailyReward = panel;
}

// The names tell which way the list moves, while the arrows point to where the marker is. That is
// why Scroll Up sits at the bottom with a down arrow, and Scroll Down near the top with an up
// arrow.
void BuildScrollButtons(Menu& m) {
    // The marker far below the screen: this button scrolls it back up into view; far above,
    // the other one brings it down.
    GameObject* up = kit::MakeButton("Scroll Up", m.ct, {430, -820}, {150, 150},
                                     "Sprites/Menu/arrowDown", nullptr);
    kit::OnClick(up, kit::Call(m.menu, &MainMenu::ScrollUp));
    GameObject* down = kit::MakeButton("Scroll Down", m.ct, {430, 690}, {150, 150},
                                       "Sprites/Menu/arrowUp", nullptr);
    kit::OnClick(down, kit::Call(m.menu, &MainMenu::ScrollDown));
    // Each button carries a small ball wearing the player's skin, to show what it leads to. Both
    // start hidden and are handed to the menu below.
    for (GameObject* o : {up, down}) {
        GameObject* ball = kit::Ui("Ball", &o->transform(), {-120, 0}, {70, 70});
        kit::AddImage(ball, Constants::STAR_BALL_PATH);
        ball->AddComponent<ChangeBallSprite>();
        o->SetActive(false);
    }
    m.menu->scrollUpButton = up;
    m.menu->scrollDownButton = down;
}

// Builds the level panel once for all levels; the texts set here are placeholders that Portrait
// and the menu receive handles to. The clips find their targets by the names "Panel" and "Portrait
// Background", so renaming either object would leave its animation without a target.
void BuildPortrait(Menu& m) {
    GameObject* portrait = kit::Fill("Portrait", m.ct);
    GameObject* dim = kit::Fill("Portrait Background", &portrait->transform());
    // The dimmed backdrop fills the screen and takes the pointer, so the list behind it cannot be
    // pressed while the panel is open.
    kit::AddImage(dim, "", kit::Dim(0.7f))->raycastTarget = true;
    GameObject* panel = kit::Ui("Panel", &portrait->transform(), {0, 40}, {900, 1150});
    kit::AddImage(panel, "Sprites/UI/panel");
    Transform* pt = &panel->transform();

    GameObject* title = kit::Ui("Level Name", pt, {0, 442}, {640, 120});
    Text* levelText = kit::AddText(title, "Level 1", 84);
    GameObject* close =
        kit::MakeButton("Close", pt, {360, 470}, {130, 130}, "Sprites/Menu/close", nullptr);

    kit::AddText(kit::Ui("Best Caption", pt, {0, 250}, {600, 60}), "BEST TIME", 42, true,
                 kit::kMistBlue);
    GameObject* best = kit::Ui("Best Time", pt, {0, 170}, {600, 100});
    Text* timeText = kit::AddText(best, "0:00:00", 80, true, kit::kGold);

    kit::AddText(kit::Ui("Bumper Caption", pt, {0, 40}, {600, 60}), "BUMPERS", 42, true,
                 kit::kMistBlue);
    GameObject* bumperIcon = kit::Ui("Bumper Icon", pt, {-60, -50}, {100, 100});
    kit::AddImage(bumperIcon, "Sprites/Bumper/bumper")->preserveAspect = true;
    GameObject* bumpers = kit::Ui("Bumper Count", pt, {50, -50}, {140, 100});
    Text* bumperText = kit::AddText(bumpers, "0", 80, true, Color::White(), TextAnchor::MiddleLeft);
    // This text goes to the menu and not to Portrait, because a level button's click sets it
    // through MainMenu::SetBumperText.
    m.menu->bumperText = bumperText;

    GameObject* play = kit::MakeButton("Play", pt, {0, -250}, {440, 160}, "Sprites/UI/button",
                                       nullptr, "PLAY", 72);
    kit::OnClick(play, kit::Call(m.menu, &MainMenu::LoadScene));
    play->GetComponent<Button>()->BindKey(Key::Enter);
    play->GetComponent<Button>()->BindKey(Key::Space);

    GameObject* leaderboard = kit::MakeButton("Leaderboard Button", pt, {-300, -420}, {130, 130},
                                              "Sprites/UI/leaderboard", nullptr);
    kit::OnClick(leaderboard, kit::Call(m.menu, &MainMenu::OpenLeaderboard));
    GameObject* fb = kit::MakeButton("Portrait Facebook Button", pt, {300, -420}, {130, 130},
                                     "Sprites/UI/facebook", nullptr);
    kit::OnClick(fb, kit::Call(m.menu, &MainMenu::FbLogin));
    fb->SetActive(false);
    GameObject* fbText = kit::Ui("Facebook Text", pt, {20, -420}, {420, 110});
    kit::AddImage(fbText, "Sprites/Menu/banner")->raycastTarget = true;
    kit::AddText(kit::Fill("Label", &fbText->transform()), "Sign in: race your friends!", 36, true,
                 Color::White());
    fbText->AddComponent<FacebookText>();
    fbText->SetActive(false);

    auto* anim = portrait->AddComponent<Animator>();
    // The panel grows from 0.6 past full size to 1.06 and settles at 1, while the backdrop darkens
    // to the 0.7 it was created with. The two Facebook events come at the very end, 0.35 s, when
    // the panel has stopped moving.
    AnimationClip open("open", 0.35f);
    open.Scale("Panel", {{0, {0.6f, 0.6f}}, {0.22f, {1.06f, 1.06f}}, {0.35f, {1, 1}}},
               Ease::EaseInOut)
        .Alpha("Portrait Background", {{0, 0}, {0.2f, 0.7f}})
        .Event(0.35f, "ActivateFacebookButton")
        .Event(0.35f, "FacebookTextOn");
    // Starts from the values on which the opening ends, scale 1 and darkness 0.7, so there is no
    // jump between them. PortraitOff comes at the clip's last moment; any earlier and the
    // shrinking would be cut short.
    AnimationClip shut("close", 0.25f);
    shut.Scale("Panel", {{0, {1, 1}}, {0.25f, {0.5f, 0.5f}}}, Ease::EaseInOut)
        .Alpha("Portrait Background", {{0, 0.7f}, {0.25f, 0}})
        .Event(0.25f, "PortraitOff");
    anim->AddState("open", open);
    anim->AddState("close", shut);
    anim->AddTransition("open", "close", "close");
    anim->SetEntryState("open");

    // The level's best run, to watch: the corner across the title from the close button.
    GameObject* watchBest =
        kit::MakeButton("Watch Best Run", pt, {-360, 470}, {130, 130}, "Sprites/UI/watch", nullptr);
    // This component sits on the portrait and not on the button it controls, because that button
    // starts inactive.
    auto* bestRun = portrait->AddComponent<BestRunButton>();
    bestRun->mainMenu = m.menu->gameObject();
    bestRun->button = watchBest;
    kit::OnClick(watchBest, kit::Call(bestRun, &BestRunButton::Watch));
    watchBest->SetActive(false);

    auto* p = portrait->AddComponent<Portrait>();
    p->anim = anim;
    p->timeText = timeText;
    p->levelText = levelText;
    p->mainMenu = m.menu->gameObject();
    p->facebookButton = fb;
    p->facebookText = fbText;
    kit::OnClick(close, kit::Call(p, &Portrait::CloseTrigger));
    close->GetComponent<Button>()->BindKey(Key::Escape);
    // Hidden only after the animator, the texts and the buttons have all been wired up.
    portrait->SetActive(false);
    m.menu->portrait = portrait;
}

// Builds the update notice as a full-screen overlay, hidden until it is needed. Its backdrop takes
// the pointer like the level panel's does.
void BuildUpdatePrompt(Menu& m) {
    GameObject* prompt = kit::Fill("Update", m.ct);
    kit::AddImage(prompt, "", kit::Dim(0.7f))->raycastTarget = true;
    GameObject* panel = kit::Ui("Update Panel", &prompt->transform(), {0, 0}, {860, 760});
    kit::AddImage(panel, "Sprites/UI/panel");
    Transform* pt = &panel->transform();
    kit::AddText(kit::Ui("Title", pt, {0, 255}, {640, 100}), "New version!", 70);
    kit::AddText(kit::Ui("Body", pt, {0, 40}, {700, 140}),
                 "An update of Zorvane is ready.\nGet it for the newest levels.", 44, false,
                 Color::White());
    GameObject* go = kit::MakeButton("Update Button", pt, {0, -200}, {420, 150},
                                     "Sprites/UI/button", nullptr, "UPDATE", 64);
    kit::OnClick(go, kit::Call(m.menu, &MainMenu::UpdateGame));
    GameObject* close =
        kit::MakeButton("Close", pt, {340, 280}, {120, 120}, "Sprites/Menu/close", nullptr);
    // Closing only hides the prompt, so the handle kept in updateG stays usable. The handler holds
    // a Ref, as the local pointer says nothing about whether the object still exists.
    kit::OnClick(close, [r = Ref<GameObject>(prompt)] {
        if (r) r->SetActive(false);
    });
    close->GetComponent<Button>()->BindKey(Key::Escape);
    prompt->SetActive(false);
    m.menu->updateG = prompt;
}

// Builds the whole scene in one pass. The menu component and the canvas transform must both be set
// in m before the first builder runs, since the builders use them without a check.
void BuildStart(World& w) {
    kit::MainCamera(w);
    // The controller comes first, so that its start (level 1 always open) runs before the
    // buttons read the unlocks.
    GameObject* menuObject = w.CreateObject("Main Menu");
    Menu m{w};
    m.menu = menuObject->AddComponent<MainMenu>();

    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    m.ct = &canvas->transform();
    kit::AddImage(kit::Fill("Backdrop", m.ct), Constants::BACKGROUND_1);

    // Later children of the canvas draw over earlier ones, so this order is also the layering: the
    // list at the back, then scroll buttons and bar, then the level panel and update prompt. The
    // transition comes last to cover them all.
    BuildLevelList(m);
    BuildScrollButtons(m);
    BuildTopBar(m);
    BuildPortrait(m);
    BuildUpdatePrompt(m);
    m.menu->loadingAnim = kit::AddTransition(m.ct);
}

// Initialising this constant makes the call that ties the scene's name to BuildStart, so no
// explicit registration is needed at startup.
const int kRegistered = RegisterScene(Constants::MAIN_MENU_SCENE, BuildStart);

}  // namespace

// The sine repeats every eight levels: level 1 is at x = 0, level 3 at 290, level 5 back at about
// 0 and level 7 at -290. With lastShipped = 10, level 10 stands at 330 + 9 * 290 = 2940 and level
// 11 at 3230 + 230 = 3460. Levels count from 1, and a lastShipped of 0 means no gap anywhere.
Vec2 StartScene::ButtonPosition(int level, int lastShipped) {
    const float i = static_cast<float>(level - 1);
    const float gap = lastShipped > 0 && level > lastShipped ? kSignGap : 0;
    return {kSwing * std::sin(i * 3.14159265f / 4), kFirstY + i * kSpacing + gap};
}

}  // namespace zv
