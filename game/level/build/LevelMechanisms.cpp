/*
 * Turns a level's gear gates, electric barriers and boost drawer into scene objects with
 * components attached, then leaves the running to those components. The hazards are built from
 * level data under one parent, where the hint wiring later finds them by name, so their names are
 * part of the contract. The drawer is built hidden, with its buttons, counts and controller tied
 * together by pointers. Listeners are attached last, since they need the controller and the
 * drawer's behaviour to exist. The three boost buttons are handed back for Gameplay.
 */
#include "game/level/build/LevelMechanisms.h"

#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundBank.h"
#include "game/base/ButtonScript.h"
#include "game/base/Constants.h"
#include "game/base/SceneKit.h"
#include "game/level/boosts/Boost.h"
#include "game/level/boosts/BoostRect.h"
#include "game/level/hazards/BarrierGlow.h"
#include "game/level/hazards/Electric.h"
#include "game/level/hazards/ElectricTimer.h"
#include "game/level/hazards/Gear.h"

namespace zv {

namespace {

// Positions, radii and spacings in LevelData are world units and are multiplied by this once;
// angles, pauses, steps and delays pass through unchanged.
constexpr float U = Constants::CANVAS_UNIT;
constexpr float kDegPerRad = 57.2957795f;

// The gear arm sprite: its cog at the centre, the bar reaching 100 units to the right.
constexpr float kArmReach = 100.f;
// The bar's collider in the sprite's units, and the cog's.
constexpr float kBarLength = 100.f, kBarThickness = 30.f, kCogRadius = 44.f;
// The reach ring is drawn 97 units in radius on its 200-unit sprite.
constexpr float kSweepRadius = 97.f;

// Barrier sizes in canvas units: the lethal band, the arc's width, the posts.
constexpr float kBandThickness = 26.f, kArcWidth = 46.f, kIdleWidth = 12.f;
// The idle line is also shortened by this much at each end, so it starts at the post's edge.
constexpr float kPostRadius = 34.f;

// The scale is uniform and carries over to colliders added to the returned object, so callers give
// collider sizes in sprite units.
GameObject* Part(const std::string& name, Transform* parent, Vec2 at, float angle, float scale,
                 const char* sprite) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform().SetLocalPosition({at.x, at.y, 0});
    o->transform().SetLocalAngle(angle);
    o->transform().SetLocalScale({scale, scale, 1});
    o->AddComponent<Image>()->sprite = Sprite::Load(sprite);
    return o;
}

// Builds two side objects holding the four arms, and a separate object whose Gear component is
// given those arms.
void BuildGear(Transform* hazards, const LevelData::Gear& g) {
    const Vec3 centre{g.position.x * U, g.position.y * U, 0};
    // Each side of the gate is one object, so that hiding the two sides removes the gate (the
    // first gate's sides are "Left Gear" and "Right Gear", the names the hints look for).
    const std::string suffix = g.id == 1 ? "" : " " + std::to_string(g.id);
    // Gate 1 gives "Left Gear", gate 2 gives "Left Gear 2". Changing the pattern breaks the lookup
    // by name in AddPlayAndHints.
    GameObject* sides[2] = {GameObject::Create("Left Gear" + suffix, hazards),
                            GameObject::Create("Right Gear" + suffix, hazards)};
    for (GameObject* side : sides)
        side->transform().SetLocalPosition(centre);
    // Scales the sprite so that the bar is as long as the reach. With a reach of 150 the scale is
    // 1.5: the bar is 150 long and 45 thick, and the cog's radius is 66.
    const float reach = g.radius * U, scale = reach / kArmReach;
    // The spacing is the full distance between the upper and lower hubs, so each pair sits half of
    // it from the centre.
    const float upper = g.spacing * U / 2, lower = -upper;
    // The shut arms meet in the middle; each opens away from it. The right arms start pointing
    // left, so that the clockwise turn of the rhythm lifts them.
    struct Arm {
        int side;
        const char* name;
        Vec2 hub;
        float angle;
    };
    // Hubs stand one reach to either side, so at angle 0 the tips meet at x = 0. With an angle of
    // 20 the upper arms stand at 20 and 160, mirror images. The order here fixes which arm each
    // index of parts holds.
    const Arm arms[4] = {{0, "Upper Arm", {-reach, upper}, g.angle},
                         {1, "Upper Arm", {reach, upper}, 180 - g.angle},
                         {0, "Lower Arm", {-reach, lower}, -g.angle},
                         {1, "Lower Arm", {reach, lower}, 180 - g.angle}};
    // The rings get their own loop before the arms, so within each side they are drawn beneath
    // them. Dividing by the drawn radius of 97 makes the ring's edge match the arm's reach.
    for (const Arm& a : arms)
        Part(std::string(a.name) + " Reach", &sides[a.side]->transform(), a.hub, 0,
             reach / kSweepRadius, "Sprites/Level/gearSweep");
    GameObject* parts[4];
    for (int i = 0; i < 4; ++i) {
        parts[i] = Part(arms[i].name, &sides[arms[i].side]->transform(), arms[i].hub, arms[i].angle,
                        scale, "Sprites/Level/gearArm");
        auto* bar = parts[i]->AddComponent<BoxCollider2D>();
        bar->SetSize({kBarLength, kBarThickness});
        // A box is centred on its object, so half a length of offset makes it run from the cog's
        // centre to the tip.
        bar->SetOffset({kBarLength / 2, 0});
        parts[i]->AddComponent<CircleCollider2D>()->SetRadius(kCogRadius);
    }
    // The rhythm lives outside both sides, so hiding a side does not deactivate it.
    GameObject* root = GameObject::Create("Gear " + std::to_string(g.id), hazards);
    root->transform().SetLocalPosition(centre);
    auto* gear = root->AddComponent<Gear>();
    gear->leftGear = parts[0];
    gear->rightGear = parts[1];
    gear->leftGear2 = parts[2];
    gear->rightGear2 = parts[3];
    gear->pause = g.pause;
    gear->step = g.step;
}

// Works in a local frame centred between the ends with x running along the barrier, so the arc,
// collider, dots and posts need only x offsets. The hints find barriers 1 to 6 by the name given
// here.
void BuildBarrier(Transform* hazards, const LevelData::Barrier& b) {
    const Vec2 from = b.from * U, to = b.to * U;
    const Vec2 mid = (from + to) * 0.5f;
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    GameObject* o = GameObject::Create("Barrier " + std::to_string(b.id), hazards);
    o->SetTag(Constants::TESLA_TAG);
    o->transform().SetLocalPosition({mid.x, mid.y, 0});
    // The angle runs from `from` towards `to`: a barrier going straight up gets 90 degrees. Local
    // -length / 2 therefore falls on `from` and +length / 2 on `to`.
    o->transform().SetLocalAngle(std::atan2(to.y - from.y, to.x - from.x) * kDegPerRad);

    // The arc first, so that the posts are drawn over its ends.
    auto* arc = o->AddComponent<LineRenderer>();
    arc->useWorldSpace = false;
    arc->points = {{-length / 2, 0}, {length / 2, 0}};
    arc->startWidth = arc->endWidth = kArcWidth;
    arc->texture = Sprite::Load("Sprites/FX/arc");
    arc->color = Color::Rgb(200, 245, 255);
    auto* band = o->AddComponent<BoxCollider2D>();
    // The minimum of 1 keeps the box from having zero width when both ends coincide. The band is
    // 26 thick against an arc 46 wide, so 10 units of the arc on each side lie outside the
    // collider.
    band->SetSize({std::max(length, 1.f), kBandThickness});
    auto* voice = o->AddComponent<AudioSource>();
    voice->SetClip(SoundBank::Get("barrier"));

    GameObject* idle = GameObject::Create("Idle Line", &o->transform());
    auto* dots = idle->AddComponent<LineRenderer>();
    dots->useWorldSpace = false;
    // For a length of 200 the dots run from -66 to 66. The ends stay in order only while the
    // length exceeds 68, two post radii.
    dots->points = {{-length / 2 + kPostRadius, 0}, {length / 2 - kPostRadius, 0}};
    dots->startWidth = dots->endWidth = kIdleWidth;
    dots->texture = Sprite::Load("Sprites/Level/teslaIdle");
    dots->textureMode = LineRenderer::TextureMode::Tile;
    // One tile per 40 canvas units, so the 132-unit line above repeats its texture 3.3 times.
    dots->textureScale = {1.f / 40.f, 1};

    auto* timer = o->AddComponent<ElectricTimer>();
    timer->delay = b.delay;
    auto* glow = o->AddComponent<BarrierGlow>();
    glow->barrier = timer;
    glow->idleLine = dots;
    GameObject* ends[2];
    for (int i = 0; i < 2; ++i) {
        const float x = (i == 0 ? -1 : 1) * length / 2;
        GameObject* post = Part(i == 0 ? "Post A" : "Post B", &o->transform(), {x, 0}, 0, 1,
                                "Sprites/Level/teslaPost");
        post->AddComponent<CircleCollider2D>()->SetRadius(kPostRadius);
        GameObject* halo =
            Part("Glow", &post->transform(), {0, 0}, 0, 1, "Sprites/Level/teslaGlow");
        // Posts and halos are added in step, so the same index in both lists means the same end.
        glow->posts.emplace_back(post->GetComponent<Image>());
        glow->glows.emplace_back(halo->GetComponent<Image>());
        ends[i] = post;
    }
    auto* electric = o->AddComponent<Electric>();
    electric->transformPointA = ends[0];
    electric->transformPointB = ends[1];
}

// A UI object anchored at the left middle of its parent.
GameObject* LeftUi(const std::string& name, Transform* parent, Vec2 pos, Vec2 size) {
    GameObject* o = kit::Ui(name, parent, pos, size);
    RectTransform* rt = kit::Rect(o);
    rt->SetAnchors({0, 0.5f}, {0, 0.5f});
    // Set again after the anchors change, so that the position counts from the left middle.
    rt->SetAnchoredPosition(pos);
    return o;
}

Text* CountBadge(Transform* button, Vec2 at, float size) {
    GameObject* badge = kit::Ui("Count", button, at, {size, size});
    kit::AddImage(badge, "Sprites/UI/boostBadge");
    GameObject* label = kit::Fill("Number", &badge->transform());
    // The font is half the badge's size, cut to a whole number: 35 for a 70-unit badge. The text
    // is returned so that the boost controller can be given it.
    return kit::AddText(label, "0", static_cast<int>(size * 0.5f), true, Color::Rgb(60, 24, 6));
}

}  // namespace

// Ids go into object names, so two gates or two barriers sharing an id could not be told apart by
// name. Empty lists build nothing.
void LevelMechanisms::BuildHazards(Transform* hazards, const LevelData& d) {
    for (const LevelData::Gear& g : d.gears)
        BuildGear(hazards, g);
    for (const LevelData::Barrier& b : d.barriers)
        BuildBarrier(hazards, b);
}

// The pointers in `p` are copied into the components here, so those objects must already exist;
// LevelScene looks up the top marker before building the HUD for this reason.
LevelMechanisms::DrawerButtons LevelMechanisms::BuildBoostDrawer(const DrawerParts& p) {
    DrawerButtons out;
    Transform* hud = p.hud;

    // The dim behind the drawer while it is out (over the whole screen: a hard edge down the
    // middle of the board looked like a fault); a press on it closes the drawer.
    GameObject* halfLeft = kit::Fill("Half Left", hud);
    kit::AddImage(halfLeft, "", Color{0.03f, 0.02f, 0.1f, 0.38f})->raycastTarget = true;
    // The dim is made before the drawer, so it is drawn under it and the boost buttons stay on
    // top.
    halfLeft->AddComponent<Button>();
    halfLeft->SetActive(false);

    GameObject* drawer = LeftUi("Boost Drawer", hud, {0, -330}, {320, 620});
    RectTransform* dr = kit::Rect(drawer);
    // With the pivot on the left edge, a change of width moves only the right edge. The mask added
    // below clips the buttons to whatever width the drawer has.
    dr->SetPivot({0, 0.5f});
    dr->SetAnchoredPosition({0, -330});
    kit::AddImage(drawer, "Sprites/UI/boostDrawer");
    drawer->AddComponent<RectMask2D>();
    drawer->SetActive(false);

    struct Slot {
        const char* name;
        const char* sprite;
        float y;
    };
    // Slot order is shared by buttons and counts, and the wiring below relies on it: 0 is the big
    // win, 1 the bowling ball, 2 the bombs.
    const Slot slots[3] = {{"Big Win", "Sprites/UI/boostBigWin", 200},
                           {"Bowling Ball", "Sprites/UI/boostBowlingBall", 0},
                           {"Bombs", "Sprites/UI/boostBomb", -200}};
    Button* buttons[3];
    Text* counts[3];
    for (int i = 0; i < 3; ++i) {
        GameObject* b = LeftUi(slots[i].name, &drawer->transform(), {140, slots[i].y}, {170, 170});
        buttons[i] = kit::AddButton(b, slots[i].sprite, nullptr);
        b->AddComponent<ButtonScript>();
        counts[i] = CountBadge(&b->transform(), {62, 58}, 70);
    }
    GameObject* close = LeftUi("Close", &drawer->transform(), {272, 0}, {80, 80});
    kit::AddButton(close, "Sprites/UI/boostClose", nullptr);
    close->AddComponent<ButtonScript>();

    // Stays null without an open button, and the controller then receives a null boostText.
    Text* total = nullptr;
    if (p.openButton) {
        total = CountBadge(&p.openButton->transform(), {40, 30}, 50);  // inside the button
        p.openButton->AddComponent<ButtonScript>();
    }

    auto* rect = drawer->AddComponent<BoostRect>();
    rect->halfLeft = halfLeft;
    rect->openButton = p.openButton;
    rect->gameplay = p.gameplay;
    rect->goButton = p.goButton;

    // Created without a parent, so the controller stays active while the drawer is hidden.
    GameObject* controller = GameObject::Create("Boosts");
    auto* boost = controller->AddComponent<Boost>();
    boost->openButton = p.openButton;
    boost->boostRect = drawer;
    boost->halfLeft = halfLeft;
    boost->gameplay = p.gameplay;
    boost->goButton = p.goButton;
    boost->bumperButton = p.bumperButton;
    boost->win = p.win;
    boost->scrollContainer = p.board;
    boost->top = p.top;
    boost->boostText = total;
    // The big win's count goes to the field named glassText.
    boost->glassText = counts[0];
    boost->bowlingBallText = counts[1];
    boost->bombText = counts[2];
    boost->bigWinButton = buttons[0];
    boost->bowlingBallButton = buttons[1];
    boost->bombButton = buttons[2];

    if (p.openButton)
        if (auto* b = p.openButton->GetComponent<Button>())
            b->AddListener(kit::Call(boost, &Boost::OpenBoostRect));
    buttons[0]->AddListener(kit::Call(boost, &Boost::BigWin));
    buttons[1]->AddListener(kit::Call(boost, &Boost::CalculateBowlingBallPosition));
    buttons[2]->AddListener(kit::Call(boost, &Boost::SpawnBombs));
    // The close button and the dim share this one call, so both close the drawer the same way.
    auto closeDrawer = kit::Call(rect, &BoostRect::CloseRect);
    close->GetComponent<Button>()->AddListener(closeDrawer);
    // The close button sits near the drawer's right edge and is clipped until the drawer is almost
    // fully out, which is why the dim takes Escape too.
    close->GetComponent<Button>()->BindKey(Key::Escape);
    halfLeft->GetComponent<Button>()->BindKey(Key::Escape);  // while the drawer is still narrow
    halfLeft->GetComponent<Button>()->AddListener(closeDrawer);

    // WireGameplay stores these in Gameplay, which needs the buttons themselves besides the clicks
    // wired here.
    out.bigWin = buttons[0];
    out.bowlingBall = buttons[1];
    out.bomb = buttons[2];
    return out;
}

}  // namespace zv
