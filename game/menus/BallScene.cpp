// The ball shop "Ball": the 21 skins in a scrolling grid with their prices and star gates, the
// coin and star totals, the buy offer, and the confirm and cancel of an enlarged skin.
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/base/ButtonScript.h"
#include "game/base/Constants.h"
#include "game/base/SceneKit.h"
#include "game/menus/Background.h"
#include "game/menus/BallMenu.h"
#include "game/menus/BallSkins.h"
#include "game/menus/SelectBall.h"
#include "game/menus/Shine.h"

namespace zv {

namespace {

// An icon with a number beside it; the number is the object's only label.
GameObject* IconLabel(const std::string& name, Transform* parent, Vec2 pos, const char* icon,
                      int size) {
    // Offsets count from the box's centre: the icon spans -102 to -42 and the label -37 to 113, so
    // the two stay apart inside the 230 wide box.
    GameObject* o = kit::Ui(name, parent, pos, {230, 70});
    GameObject* i = kit::Ui("Icon", &o->transform(), {-72, 0}, {60, 60});
    kit::AddImage(i, icon);
    GameObject* l = kit::Ui("Label", &o->transform(), {38, 0}, {150, 70});
    kit::AddText(l, "0", size, true, Color::White(), TextAnchor::MiddleLeft);
    return o;
}

void BuildBall(World& w) {
    kit::MainCamera(w);
    // Made first because the cards, the glow and the click handlers below all point to it. Its own
    // references are filled in later, as the widgets come to exist.
    GameObject* menuObject = w.CreateObject("Ball Menu");
    auto* menu = menuObject->AddComponent<BallMenu>();

    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Transform* ct = &canvas->transform();
    GameObject* backdrop = kit::Fill("Background", ct);
    // Has to take raycasts, or presses on the empty space would not reach the Background
    // component.
    kit::AddImage(backdrop, Constants::BACKGROUND_1)->raycastTarget = true;
    auto* background = backdrop->AddComponent<Background>();

    // ---- the grid of skins
    GameObject* view = kit::Ui("Ball List", ct, {0, -95}, {1080, 1730});
    view->AddComponent<RectMask2D>();
    const int columns = 3;
    const float cellW = 340, cellH = 400;
    // Rounds up so that a part-filled row still counts: 21 skins give (21 + 2) / 3 = 7 rows, and
    // so a content height of 7 * 400 + 60 = 2860.
    const int rows = (static_cast<int>(BallSkins().size()) + columns - 1) / columns;
    GameObject* content = kit::Ui("Balls", &view->transform(), {0, 0}, {1080, rows * cellH + 60});
    RectTransform* cr = kit::Rect(content);
    // Anchored and pivoted at the top centre, the content hangs from the view's top edge, which is
    // why the cards get negative y values.
    cr->SetAnchors({0.5f, 1}, {0.5f, 1});
    cr->SetPivot({0.5f, 1});
    cr->SetAnchoredPosition({0, 0});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetViewport(kit::Rect(view));
    scroll->SetContent(cr);
    // Three columns of 340 take 1020 of the 1080 width, so there is nothing to scroll to sideways.
    scroll->horizontal = false;
    Transform* lt = &content->transform();

    // The glow of the chosen skin lies under the cards.
    GameObject* shine = kit::Ui("Shine", lt, {0, 0}, {420, 420});
    kit::AddImage(shine, "Sprites/Menu/shine");
    shine->AddComponent<Shine>()->ballMenu = menuObject;
    auto* spin = shine->AddComponent<Animator>();
    AnimationClip turn("turn", 16, true);
    // A full turn in 16 s, or 22.5 degrees a second. -360 is the same pose as 0, so the turn can
    // repeat without a jump.
    turn.Angle("", {{0, 0}, {16, -360}});
    spin->AddState("turn", turn);
    spin->SetEntryState("turn");
    // Sparks drift out of the glow; the shop stops them while a skin is enlarged.
    GameObject* sparks = GameObject::Create("Sparks", &shine->transform());
    auto* ps = sparks->AddComponent<ParticleSystem>();
    ps->shape = ParticleSystem::Shape::Circle;
    ps->radius = 120;
    ps->startSpeed = {15, 45};
    ps->startSize = {16, 30};
    ps->startLifetime = {0.8f, 1.5f};
    // At 12 a second, each living 0.8 to 1.5 s, roughly 10 to 18 sparks are alive at once.
    ps->rateOverTime = 12;
    ps->startColor = Color::Rgb(255, 236, 150);
    ps->colorOverLifetime = {true, Color::White(), Color{1, 1, 1, 0}};
    ps->sizeOverLifetime = {true, 1.f, 0.3f};
    ps->sprite = Sprite::Find("Sprites/FX/spark");
    shine->transform().SetLocalPosition({0, 4000, 0});  // out of sight until a skin is matched

    for (size_t i = 0; i < BallSkins().size(); ++i) {
        const BallSkin& s = BallSkins()[i];
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        // Column 1 is the middle one, hence col - 1. Skin 4 (column 1, row 1) lands at x = 0, y =
        // -(400 + 200 + 30) = -630. The 30 is half of the content's extra 60, which leaves equal
        // margins above the first row and below the last.
        const float x = (col - 1) * cellW, y = -(row * cellH + cellH / 2 + 30);
        GameObject* skin = kit::MakeButton("Ball " + std::to_string(i), lt, {0, 0}, {310, 370},
                                           "Sprites/Menu/card", nullptr);
        RectTransform* sr = kit::Rect(skin);
        // The anchored position is measured from the anchors, so these make the grid's numbers
        // count from the content's top centre.
        sr->SetAnchors({0.5f, 1}, {0.5f, 1});
        sr->SetAnchoredPosition({x, y});
        // The index is copied for each card, and the Ref makes a click after the menu is gone do
        // nothing.
        kit::OnClick(skin, [r = Ref<BallMenu>(menu), n = static_cast<int>(i)] {
            if (r) r->BigBall(n);
        });
        Transform* st = &skin->transform();
        GameObject* starText = IconLabel("Stars Needed", st, {0, 140}, "Sprites/UI/starGold", 48);
        GameObject* coinText = IconLabel("Price", st, {0, -140}, "Sprites/Menu/coin", 48);
        // Added after the labels and before the picture, so while shown it covers the card's texts
        // but not the ball. It is far larger than the 1080 by 1730 view so that it reaches past
        // every edge from any card on screen, and it catches presses meant for what lies beneath.
        GameObject* dark = kit::Ui("Dark Background", st, {0, 0}, {4000, 8000});
        kit::AddImage(dark, "", kit::Dim(0.82f))->raycastTarget = true;
        dark->SetActive(false);
        GameObject* ball = kit::Ui("Picture", st, {0, 0}, {180, 180});
        kit::AddImage(ball, s.spritePath);

        auto* sb = skin->AddComponent<SelectBall>();
        sb->ball = ball;
        sb->darkBackground = dark;
        sb->ballMenu = menuObject;
        sb->starText = starText;
        sb->coinText = coinText;
        sb->shine = shine;
        sb->spritePath = s.spritePath;
        sb->cost = s.cost;
        sb->starsRequired = s.starsRequired;
        // Has to stay in step with the index given to the click handler, since BigBall looks the
        // skin up in this list by it.
        menu->balls.push_back(skin);
    }

    // ---- the top bar: back, stars, coins
    GameObject* bar = kit::Ui("Top Bar", ct, {0, 875}, {1080, 170});
    kit::AddImage(bar, "Sprites/UI/bar");
    Transform* bt = &bar->transform();
    GameObject* back =
        kit::MakeButton("Back", bt, {-450, 0}, {130, 130}, "Sprites/Menu/back", nullptr);
    kit::OnClick(back, kit::Call(menu, &BallMenu::LoadMainMenu));
    back->GetComponent<Button>()->BindKey(Key::Escape);
    kit::AddText(kit::Ui("Title", bt, {-240, 0}, {260, 100}), "BALLS", 60, true, Color::White());
    GameObject* stars = IconLabel("Star Total", bt, {60, 0}, "Sprites/UI/starGold", 56);
    GameObject* coins = IconLabel("Coin Total", bt, {340, 0}, "Sprites/Menu/coin", 56);
    // IconLabel puts no Text on the object itself, so the search among its children ends at the
    // number.
    menu->starTotal = stars->GetComponentInChildren<Text>();
    menu->coinTotal = coins->GetComponentInChildren<Text>();
    for (GameObject* o : {stars, coins})
        o->GetComponentInChildren<Text>()->SetColor(kit::kGold);

    // ---- the buy offer
    GameObject* unlock =
        kit::MakeButton("Unlock Button", ct, {0, -800}, {480, 160}, "Sprites/UI/button", nullptr);
    // "BUY", the coin, then the price from the coin's right: none over the next.
    GameObject* price = kit::Ui("Price", &unlock->transform(), {125, 4}, {220, 110});
    // Left aligned, so a longer price grows away from the coin.
    kit::AddText(price, "0", 72, true, Color::White(), TextAnchor::MiddleLeft);
    GameObject* coinIcon = kit::Ui("Coin", &unlock->transform(), {-40, 4}, {80, 80});
    kit::AddImage(coinIcon, "Sprites/Menu/coin");
    GameObject* buy = kit::Ui("Buy", &unlock->transform(), {-165, 4}, {140, 90});
    kit::AddText(buy, "BUY", 56, true, kit::kGold);
    kit::OnClick(unlock, kit::Call(menu, &BallMenu::UnlockBall));
    // Stays hidden until BigBall offers a skin; the link below lets a press on the backdrop hide
    // it again.
    unlock->SetActive(false);
    background->unlockbutton = unlock;

    // ---- confirm and cancel of an enlarged skin
    GameObject* ok =
        kit::MakeButton("OK", ct, {-170, -640}, {200, 200}, "Sprites/Menu/ok", nullptr);
    kit::OnClick(ok, kit::Call(menu, &BallMenu::ChooseBall));
    GameObject* x =
        kit::MakeButton("X", ct, {170, -640}, {200, 200}, "Sprites/Menu/cancel", nullptr);
    kit::OnClick(x, kit::Call(menu, &BallMenu::SmallBall));
    x->GetComponent<Button>()->BindKey(Key::Escape);  // over the back button while it shows
    ok->GetComponent<Button>()->BindKey(Key::Enter);
    // Both start hidden to match buttonsActive, which is false at first; from then on
    // BallMenu::Update sets them.
    ok->SetActive(false);
    x->SetActive(false);

    menu->okButton = ok;
    menu->xButton = x;
    menu->unlockButton = unlock;
    menu->shine = shine;
    // LoadMainMenu sets the "end" trigger on this animator before it changes the scene.
    menu->loadingAnim = kit::AddTransition(ct);
}

// The value itself is not used here: its initialiser runs during the program's static setup and
// registers the builder under the name "Ball".
const int kRegistered = RegisterScene("Ball", BuildBall);

}  // namespace
}  // namespace zv
