#include "game/level/build/LevelScene.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/audio/SoundSettings.h"
#include "game/audio/SoundSwitches.h"
#include "game/base/ButtonScript.h"
#include "game/base/Constants.h"
#include "game/base/SceneKit.h"
#include "game/base/SceneParts.h"
#include "game/level/build/LevelMechanisms.h"
#include "game/level/hazards/Saw.h"
#include "game/level/hazards/SawContainer.h"
#include "game/level/hazards/Spyke.h"
#include "game/level/hazards/SpykeRotation.h"
#include "game/level/hints/Level.h"
#include "game/level/play/BallWin.h"
#include "game/level/play/BumperText.h"
#include "game/level/play/Common.h"
#include "game/level/play/FastReplayCue.h"
#include "game/level/play/GamePortrait.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Glass.h"
#include "game/level/play/LeftLid.h"
#include "game/level/play/LostPanel.h"
#include "game/level/play/PauseScript.h"
#include "game/level/play/RightLid.h"
#include "game/level/play/ScrollContainer.h"
#include "game/level/play/Star.h"
#include "game/level/play/Timer.h"
#include "game/level/play/Win.h"
#include "game/level/play/WinStars.h"
#include "game/level/tutorial/Level1.h"

namespace zv {

namespace {

constexpr float U = Constants::CANVAS_UNIT;
Vec3 Canvas3(Vec2 worldUnits) {
    return {worldUnits.x * U, worldUnits.y * U, 0};
}

// The cup, in canvas units from its centre: the bowl's rim and floor as the sprite draws them.
// The floor is the goal's own collider, so only a ball that is inside the bowl wins; the walls
// are a separate object.
constexpr float kCupRimY = 78, kCupFloorY = -50, kCupFloorHalf = 56;
const std::vector<Vec2> kCupWalls{{-122, kCupRimY}, {-112, 10}, {-86, -36}, {-58, -52},
                                  {58, -52},        {86, -36},  {112, 10},  {122, kCupRimY}};

/// Copies one label's text into another every frame: the result panel shows the clock.
class MirrorText : public Behaviour {
  public:
    Ref<Text> from, to;
    void Update() override {
        if (from && to) to->text = from->text;
    }
};

/// A strip of spike teeth `width` world units long, drawn from the spike tile.
std::shared_ptr<Sprite> SpikeStrip(float width) {
    std::shared_ptr<Sprite> tile = Sprite::Find("Sprites/Level/spikes");
    Vec2 tileSize = tile ? tile->size() : Vec2{96, 48};
    float w = width * U;
    int count = std::max(1, static_cast<int>(std::lround(w / tileSize.x)));
    return Sprite::Create({w, tileSize.y},
                          [tile, tileSize, count](cairo_t* cr, double bw, double bh) {
                              if (!tile || !tile->draw()) return;
                              double step = bw / count;
                              for (int i = 0; i < count; ++i) {
                                  cairo_save(cr);
                                  cairo_translate(cr, i * step, 0);
                                  cairo_scale(cr, step / tileSize.x, bh / tileSize.y);
                                  tile->draw()(cr, tileSize.x, tileSize.y);
                                  cairo_restore(cr);
                              }
                          });
}

/// The sky above the lowest screen: the backdrop's upper part without its hills, mirrored so
/// that its dark top meets the top of the screen below without a seam.
std::shared_ptr<Sprite> UpperSky() {
    static std::shared_ptr<Sprite> sky;
    std::shared_ptr<Sprite> base = Sprite::Find(Constants::BACKGROUND_1);
    if (!base || !base->draw()) return base;
    if (!sky) {
        constexpr double kSkyPart = 0.68;  // the hills start below this share of the height
        sky = Sprite::Create(base->size(), [base](cairo_t* cr, double w, double h) {
            cairo_save(cr);
            cairo_translate(cr, 0, h);
            cairo_scale(cr, 1, -1 / kSkyPart);
            base->draw()(cr, w, h);
            cairo_restore(cr);
        });
    }
    return sky;
}

GameObject* Marker(const std::string& name, Transform* parent, Vec2 boardPos) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform().SetLocalPosition(Canvas3(boardPos));
    return o;
}

void Buttonise(GameObject* button) {
    button->AddComponent<ButtonScript>();
}

/// What the parts of the level scene hand on to the parts built after them. The parts run in
/// one fixed order: the canvas draws its children in the order they were made, and behaviours
/// update in the order they were added.
struct Built {
    GameObject* camera = nullptr;
    GameObject* canvas = nullptr;
    Canvas* canvasComponent = nullptr;
    Transform* ct = nullptr;  ///< the canvas's transform, where the panels go

    // The board.
    GameObject* board = nullptr;
    GameObject* scroll = nullptr;
    GameObject* walls = nullptr;
    GameObject* hazards = nullptr;
    std::vector<GameObject*> spikes;
    GameObject* top = nullptr;

    // The cup.
    GameObject* cup = nullptr;
    GameObject* lockBall = nullptr;
    GameObject *leftLid = nullptr, *rightLid = nullptr;
    GameObject* glass = nullptr;
    GameObject* cupWalls = nullptr;

    // The controls.
    GameObject* bar = nullptr;
    Text *levelText = nullptr, *timeText = nullptr, *countText = nullptr;
    GameObject *goButton = nullptr, *bumperButton = nullptr, *boostButton = nullptr;
    GameObject *fastReplay = nullptr, *pauseButton = nullptr, *replayCue = nullptr;
    LevelMechanisms::DrawerButtons drawer;

    // The end-of-attempt panels.
    GameObject* dark = nullptr;
    GameObject* portrait = nullptr;
    Text* bestText = nullptr;
    GameObject *leaderboardButton = nullptr, *facebookButton = nullptr;
    GameObject* stars = nullptr;
    GameObject* attempt = nullptr;
    GameObject* winBall = nullptr;
    GameObject *replayButton = nullptr, *menuButton = nullptr, *watchVideo = nullptr;

    // The classes of level play.
    Gameplay* gameplay = nullptr;
    GameObject* hints = nullptr;
    Level* hintLevel = nullptr;
    WinStars* winStars = nullptr;
    PauseScript* pause = nullptr;
};

void BuildBoard(Built& b, const LevelData& d) {
    GameObject* view = kit::Fill("Scroll View", &b.canvas->transform());
    view->SetTag(Constants::SCROLL_RECT_TAG);
    b.scroll = view;

    // The board stands with its origin at the bottom of the view: the lowest screen first.
    GameObject* board = kit::Ui("Board", &view->transform(), {0, 0}, {1080, d.boardHeight() * U});
    RectTransform* br = kit::Rect(board);
    br->SetAnchors({0.5f, 0}, {0.5f, 0});
    br->SetPivot({0.5f, 0});
    br->SetAnchoredPosition({0, 0});
    board->SetTag(Constants::SCROLL_CONTAINER_TAG);
    board->AddComponent<ScrollContainer>();
    b.board = board;

    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetViewport(kit::Rect(view));
    scroll->SetContent(br);
    scroll->horizontal = false;
    scroll->vertical = true;

    // Six fixed children come first, so that the bumpers (placed at index 6) draw above the
    // scenery and the markers.
    GameObject* backdrop = GameObject::Create("Backdrop", &board->transform());
    b.walls = GameObject::Create("Walls", &board->transform());
    b.hazards = GameObject::Create("Hazards", &board->transform());
    for (int s = 0; s < d.screens; ++s) {
        GameObject* sky =
            GameObject::Create("Sky " + std::to_string(s + 1), &backdrop->transform());
        sky->transform().SetLocalPosition({0, 960.f + 1920.f * s, 0});
        sky->AddComponent<Image>()->sprite =
            s == 0 ? Sprite::Load(Constants::BACKGROUND_1) : UpperSky();
    }

    for (size_t i = 0; i < d.walls.size(); ++i) {
        const LevelData::Wall& w = d.walls[i];
        GameObject* o = GameObject::Create("Wall " + std::to_string(i + 1), &b.walls->transform());
        if (w.kind == LevelData::Wall::Kind::Chain) {
            std::vector<Vec2> pts;
            for (Vec2 p : w.points)
                pts.push_back(p * U);
            o->AddComponent<EdgeCollider2D>()->SetPoints(pts);
            auto* line = o->AddComponent<LineRenderer>();
            line->useWorldSpace = false;
            line->points = pts;
            line->startWidth = line->endWidth = 24;
            line->texture = Sprite::Load("Sprites/Level/wall");
            line->textureMode = LineRenderer::TextureMode::Tile;
            line->textureScale = {1.f / U, 1};  // a tile per world unit
        } else {
            o->transform().SetLocalPosition(Canvas3(w.center));
            o->transform().SetLocalAngle(w.angle);
            o->transform().SetLocalScale({w.size.x * U / 100.f, w.size.y * U / 100.f, 1});
            o->AddComponent<Image>()->sprite = Sprite::Load("Sprites/Level/block");
            o->AddComponent<BoxCollider2D>()->SetSize({100, 100});
        }
    }

    for (size_t i = 0; i < d.spikes.size(); ++i) {
        const LevelData::Spike& s = d.spikes[i];
        GameObject* o =
            GameObject::Create("Spikes " + std::to_string(i + 1), &b.hazards->transform());
        o->SetTag(Constants::SPYKE_TAG);
        o->transform().SetLocalPosition(Canvas3(s.position));
        o->transform().SetLocalAngle(s.angle);
        auto strip = SpikeStrip(s.width);
        o->AddComponent<Image>()->sprite = strip;
        float hw = strip->size().x / 2, hh = strip->size().y / 2;
        // The teeth's outline: deadly from the sides and from above.
        o->AddComponent<EdgeCollider2D>()->SetPoints(
            {{-hw, -hh + 4}, {-hw + 6, hh - 8}, {hw - 6, hh - 8}, {hw, -hh + 4}});
        b.spikes.push_back(o);
    }

    auto makeSaw = [](Transform* parent, const LevelData::Saw& s, const std::string& name) {
        GameObject* o = GameObject::Create(name, parent);
        o->SetTag(Constants::SAW_TAG);
        o->transform().SetLocalPosition(Canvas3(s.position));
        float scale = 2 * s.radius * U / 130.f;
        o->transform().SetLocalScale({scale, scale, 1});
        o->AddComponent<Image>()->sprite = Sprite::Load("Sprites/Level/saw");
        o->AddComponent<CircleCollider2D>()->SetRadius(58);
        o->AddComponent<Saw>();
        return o;
    };
    for (size_t i = 0; i < d.saws.size(); ++i)
        makeSaw(&b.hazards->transform(), d.saws[i], "Saw " + std::to_string(i + 1));

    for (const LevelData::SpikeWheel& s : d.spikeWheels) {
        GameObject* o = GameObject::Create("Spike Wheel", &b.hazards->transform());
        o->SetTag(Constants::SPYKE_TAG);
        o->transform().SetLocalPosition(Canvas3(s.position));
        float scale = 2 * s.radius * U / 130.f;
        o->transform().SetLocalScale({scale, scale, 1});
        o->AddComponent<Image>()->sprite = Sprite::Load("Sprites/Level/spikeWheel");
        o->AddComponent<CircleCollider2D>()->SetRadius(60);
        o->AddComponent<SpykeRotation>();
    }

    GameObject* corners = nullptr;
    auto corner = [&](const std::string& name, Vec2 at) {
        if (!corners) corners = GameObject::Create("Corners", &board->transform());
        return Marker(name, &corners->transform(), at);
    };
    for (const LevelData::SawGroup& g : d.sawGroups) {
        std::string name = "Saw Group " + std::to_string(g.id);
        GameObject* o = GameObject::Create(name, &b.hazards->transform());
        o->transform().SetLocalPosition(Canvas3(g.position));
        o->transform().SetLocalAngle(g.angle);
        for (size_t k = 0; k < g.saws.size(); ++k)
            makeSaw(&o->transform(), g.saws[k], name + " Saw " + std::to_string(k + 1));
        auto* sc = o->AddComponent<SawContainer>();
        sc->scrollContainer = board;
        sc->rotating = g.rotating;
        sc->rotationZ = g.rotationZ;
        sc->rotationQuaternion = Quaternion::FromAngle(g.angle);
        if (g.slide) {
            sc->horizontalMove = true;
            sc->speed = g.slide->speed;
            sc->bottomLeftCorner = corner(name + " Left", {g.slide->left, g.position.y});
            sc->bottomRightCorner = corner(name + " Right", {g.slide->right, g.position.y});
        }
    }

    // The drop point and the re-entry point at the top of the lowest screen.
    Marker("top", &board->transform(), {d.dropX, d.topY()});
    GameObject* reentry = Marker("Re-entry", &board->transform(), {d.reentryX, 18.45f});
    reentry->SetTag(Constants::GEAR_CONTAINER_TAG);
    reentry->AddComponent<Image>()->sprite = Sprite::Load("Sprites/Level/reentry");
    if (!corners) corners = GameObject::Create("Corners", &board->transform());
}

/// The cup on the canvas (it keeps its offset from the board), its walls, the lock that shuts
/// a ball in, the lids if the level has them, and the glass drawn over the ball.
void BuildCup(Built& b, const LevelData& d) {
    // The cup starts with the board at -10.
    GameObject* cup = GameObject::Create("Cup", b.ct);
    b.cup = cup;
    cup->SetTag(Constants::WIN_TAG);
    // The canvas takes its scale when it wakes, after this builder: place by local units.
    cup->transform().SetLocalPosition(Canvas3({d.cup.position.x, -10 + d.cup.position.y}));
    cup->AddComponent<Image>()->sprite = Sprite::Load("Sprites/Level/cup");
    cup->AddComponent<EdgeCollider2D>()->SetPoints(
        {{-kCupFloorHalf, kCupFloorY}, {kCupFloorHalf, kCupFloorY}});
    GameObject* cupWalls = GameObject::Create("Cup Walls", &cup->transform());
    b.cupWalls = cupWalls;
    cupWalls->AddComponent<EdgeCollider2D>()->SetPoints(kCupWalls);
    b.lockBall = GameObject::Create("Lock", &cup->transform());
    b.lockBall->SetTag(Constants::LOCK_BALL_TAG);
    auto* lockEdge = b.lockBall->AddComponent<EdgeCollider2D>();
    lockEdge->SetPoints({{-118, kCupRimY - 8}, {118, kCupRimY - 8}});
    lockEdge->SetEnabled(false);
    if (d.cup.lids) {
        auto lid = [&](const char* name, const char* sprite, float x) {
            GameObject* o = GameObject::Create(name, &cup->transform());
            o->transform().SetLocalPosition({x, kCupRimY + 8, 0});
            o->AddComponent<Image>()->sprite = Sprite::Load(sprite);
            o->AddComponent<BoxCollider2D>()->SetSize({130, 30});
            return o;
        };
        b.leftLid = lid("Left Lid", "Sprites/Level/lidLeft", -67);
        auto* ll = b.leftLid->AddComponent<LeftLid>();
        ll->open = d.cup.lidOpen;
        ll->close = d.cup.lidClose;
        b.rightLid = lid("Right Lid", "Sprites/Level/lidRight", 67);
        auto* rl = b.rightLid->AddComponent<RightLid>();
        rl->open = d.cup.lidOpen;
        rl->close = d.cup.lidClose;
    }
    // Index 2 of the canvas is where the ball goes: between the cup and its glass.
    b.glass = GameObject::Create("Glass", b.ct);
    b.glass->transform().SetLocalPosition(cup->transform().localPosition());
    b.glass->AddComponent<Image>()->sprite = Sprite::Load("Sprites/Level/glass");
    b.glass->AddComponent<Glass>();
}

/// The controls: the top bar with the level's name, the clock and the pause button; the go,
/// bumper, boost and fast-replay buttons; and the boost drawer.
void BuildHud(Built& b, const std::string& levelName) {
    GameObject* hud = kit::Fill("HUD", b.ct);
    Transform* ht = &hud->transform();
    // The controls keep off the board where it matters: the top bar is slim enough to leave
    // the posts at the board's upper edge in view, and the buttons sit in a row along the
    // bottom edge, below the cup of every level (the cups' bowls end 0.54 above world -8.0).
    b.bar = kit::Ui("Top Bar", ht, {0, 912}, {1080, 96});
    kit::AddImage(b.bar, "Sprites/UI/bar");
    Transform* bt = &b.bar->transform();
    GameObject* levelLabel = kit::Ui("Level Label", bt, {-150, 4}, {460, 80});
    b.levelText =
        kit::AddText(levelLabel, levelName, 50, true, Color::White(), TextAnchor::MiddleLeft);
    GameObject* clock = kit::Ui("Clock", bt, {330, 4}, {330, 80});
    b.timeText = kit::AddText(clock, "0:00:00", 50, true, kit::kPaleGold, TextAnchor::MiddleRight);

    b.goButton =
        kit::MakeButton("Go Button", ht, {425, -866}, {180, 180}, "Sprites/UI/go", nullptr);
    // New bumpers appear 1.5 left of and 2 above this button: by the left rail, clear of the
    // cups and of every other control.
    b.bumperButton = kit::MakeButton("Bumper Button", ht, {-322, -869}, {170, 170},
                                     "Sprites/UI/bumperButton", nullptr);
    GameObject* badge = kit::Ui("Badge", &b.bumperButton->transform(), {50, 50}, {70, 70});
    kit::AddImage(badge, "Sprites/UI/badge");
    GameObject* count = kit::Fill("Count", &badge->transform());
    b.countText = kit::AddText(count, "0", 44);
    count->AddComponent<BumperText>();
    b.boostButton =
        kit::MakeButton("Boost Button", ht, {-100, -890}, {130, 130}, "Sprites/UI/boost", nullptr);
    b.boostButton->SetTag(Constants::BOOST_BUTTON_TAG);
    b.fastReplay = kit::MakeButton("Fast Replay", ht, {200, -890}, {130, 130},
                                   "Sprites/UI/fastReplay", nullptr);
    b.fastReplay->SetTag(Constants::FAST_REPLAY_BUTTON_TAG);
    b.pauseButton =
        kit::MakeButton("Pause Button", bt, {-470, -2}, {100, 100}, "Sprites/UI/pause", nullptr);
    b.replayCue = kit::Ui("Replay Cue", &b.fastReplay->transform(), {0, 112}, {340, 64});
    kit::AddText(b.replayCue, "Tap to replay", 46, true, kit::kPaleGold);
    b.replayCue->SetActive(false);

    b.drawer = LevelMechanisms::BuildBoostDrawer(
        {ht, b.boostButton, b.goButton, b.bumperButton, b.camera, b.cup, b.board, b.top});
    // Over the drawer's dim: with the drawer out, a tap on fast replay replays at once.
    b.fastReplay->transform().SetAsLastSibling();
}

/// The panels of an attempt's end, hidden until then: the dark layer, the portrait panel with
/// the level's best time and its leaderboard and sign-in buttons, the result (stars, this
/// attempt's time) and the winning ball that grows over it.
void BuildResultPanels(Built& b, const std::string& levelName, int n) {
    b.dark = kit::Fill("Dark Background", b.ct);
    kit::AddImage(b.dark, "", kit::Dim(0.72f))->raycastTarget = true;
    b.dark->SetActive(false);

    b.portrait = kit::Ui("Portrait", b.ct, {0, 20}, {900, 1420});
    kit::AddImage(b.portrait, "Sprites/UI/panel");
    Transform* pt = &b.portrait->transform();
    kit::AddText(kit::Ui("Title", pt, {0, 630}, {700, 110}), levelName, 72);
    GameObject* bestCaption = kit::Ui("Best Caption", pt, {0, -385}, {600, 60});
    kit::AddText(bestCaption, "BEST", 40, true, Color::Rgb(160, 170, 220));
    GameObject* best = kit::Ui("Best Time", pt, {0, -445}, {600, 80});
    b.bestText = kit::AddText(best, "0:00:00", 60, true, kit::kPaleGold);
    b.leaderboardButton = kit::MakeButton("Leaderboard Button", pt, {330, 630}, {130, 130},
                                          "Sprites/UI/leaderboard", nullptr);
    b.facebookButton = kit::MakeButton("Facebook Button", pt, {330, 630}, {130, 130},
                                       "Sprites/UI/facebook", nullptr);
    if (n == 1) {
        b.leaderboardButton->SetActive(false);
        b.facebookButton->SetActive(false);
    }
    b.portrait->SetActive(false);

    // The result: stars, this attempt's time, and the buttons the star chain shows.
    // The winning ball grows in the middle of the result panel, over it and under the result's
    // own pieces (the gift a three-star result offers is drawn over the ball).
    b.winBall = kit::Ui("Win Ball", b.ct, {0, 0}, {100, 100});
    kit::AddImage(b.winBall, "");
    b.stars = kit::Ui("Win Stars", b.ct, {0, 20}, {900, 1420});
    // The result's own pieces ride on it, so that a replay that hides it leaves none behind.
    b.attempt = kit::Ui("Attempt Time", &b.stars->transform(), {0, -320}, {600, 110});
    Text* attemptText = kit::AddText(b.attempt, "", 80, true, Color::White());
    b.attempt->SetActive(false);
    auto* mirror = b.attempt->AddComponent<MirrorText>();
    mirror->from = b.timeText;
    mirror->to = attemptText;
}

/// Gameplay on the camera, the hint controller and the result's WinStars, and the hint steps'
/// reach into the level's own objects.
void AddPlayAndHints(Built& b, const LevelData& d) {
    b.gameplay = b.camera->AddComponent<Gameplay>();
    b.hints = GameObject::Create("Hints");
    Level* hintLevel = b.hintLevel = b.hints->AddComponent<Level>();

    b.winStars = b.stars->AddComponent<WinStars>();
    b.winStars->levelCount = d.level;
    b.winStars->bumpersForTreeStar = d.bumpersForTreeStar;
    b.winStars->gameplay = b.camera;

    hintLevel->gameplay = b.camera;
    hintLevel->win = b.cup;
    hintLevel->leftLid = b.leftLid;
    hintLevel->rightLid = b.rightLid;
    hintLevel->scrollContainer = b.board;
    Transform& hazards = b.hazards->transform();
    for (const LevelData::SawGroup& g : d.sawGroups)
        if (Transform* t = hazards.Find("Saw Group " + std::to_string(g.id)))
            if (g.id >= 1 && g.id <= 8) hintLevel->SawContainerRef(g.id) = t->gameObject();
    for (int i = 1; i <= 6; ++i)
        if (Transform* t = hazards.Find("Barrier " + std::to_string(i)))
            hintLevel->TeslaRef(i) = t->gameObject();
    // The hint hides the first gate's two sides, arms and all; hiding the gate's rhythm alone
    // would freeze its arms wherever they stood, shut or not.
    if (Transform* t = hazards.Find("Left Gear")) hintLevel->leftGear = t->gameObject();
    if (Transform* t = hazards.Find("Right Gear")) hintLevel->rightGear = t->gameObject();
    for (const LevelData::SolutionBumper& s : d.hintSolution())
        hintLevel->solution.push_back({s.x, s.y, s.boardRelative});
    if (auto helper = Level::HelperFor(b.winStars->levelCount))
        hintLevel->invokeMethod.AddListener(kit::Call(hintLevel, helper));
}

/// The result's menu, replay and next buttons, and its three stars: the first turns gold as
/// soon as the panel shows, each calls the next, the last shows the buttons. The gift box is
/// offered over the result after three stars.
void BuildStarChain(Built& b, int n) {
    auto resultButton = [&](const char* name, float x, const char* sprite) {
        GameObject* o =
            kit::MakeButton(name, &b.stars->transform(), {x, -580}, {190, 190}, sprite, nullptr);
        o->SetActive(false);
        Buttonise(o);
        return o;
    };
    GameObject* resultMenu = resultButton("Result Menu", -250, "Sprites/UI/menu");
    GameObject* resultReplay = resultButton("Result Replay", 0, "Sprites/UI/replay");
    GameObject* resultNext = resultButton("Result Next", 250, "Sprites/UI/next");
    resultMenu->GetComponent<Button>()->AddListener(kit::Call(b.gameplay, &Gameplay::MainMenu));
    resultNext->GetComponent<Button>()->BindKey(Key::Enter);
    resultMenu->GetComponent<Button>()->BindKey(Key::Escape);
    resultReplay->GetComponent<Button>()->AddListener(
        kit::Call(b.gameplay, &Gameplay::ReplayLevel));
    resultNext->GetComponent<Button>()->AddListener([g = Ref<Gameplay>(b.gameplay), n] {
        if (g) g->NextLevel(std::to_string(n + 1));
    });

    std::vector<GameObject*> starObjects;
    std::vector<Animator*> starAnims;
    for (int i = 0; i < 3; ++i) {
        float x = (i - 1) * 250.f, y = i == 1 ? 470.f : 430.f;
        GameObject* s =
            kit::Ui("Star " + std::to_string(i + 1), &b.stars->transform(), {x, y}, {200, 200});
        kit::AddImage(s, "Sprites/UI/starEmpty");
        starObjects.push_back(s);
    }
    const char* sounds[] = {"Star1Sound", "Star2Sound", "Star3Sound"};
    const char* nexts[] = {"StarTwo", "StarThree", "ButtonsActive"};
    for (int i = 0; i < 3; ++i) {
        auto* anim = starObjects[i]->AddComponent<Animator>();
        AnimationClip idle("idle", 0.1f);
        AnimationClip gold("gold", 0.55f);
        gold.Scale("", {{0, {0.4f, 0.4f}}, {0.3f, {1.3f, 1.3f}}, {0.55f, {1, 1}}}, Ease::EaseInOut)
            .Event(0.05f, "GoldStar")
            .Event(0.05f, sounds[i])
            .Event(0.55f, nexts[i]);
        anim->AddState("idle", idle);
        anim->AddState("gold", gold);
        anim->AddTransition("idle", "gold", "gold");
        anim->SetEntryState(i == 0 ? "gold" : "idle");
        starAnims.push_back(anim);
    }
    for (int i = 0; i < 3; ++i) {
        auto* star = starObjects[i]->AddComponent<Star>();
        star->winStars = b.stars;
        star->menuButton = resultMenu;
        star->replayButton = resultReplay;
        star->nextButton = resultNext;
        star->goldStar = Sprite::Load("Sprites/UI/starGold");
        star->star2Anim = starAnims[1];
        star->star3Anim = starAnims[2];
    }
    b.stars->SetActive(false);
    // Offered over the result after three stars, and gone with it.
    if (GameObject* gift = SceneParts::Build("GiftBox", &b.stars->transform()))
        kit::Rect(gift)->SetAnchoredPosition({0, 20});
}

/// The lost panel: its replay, menu and watch-a-video buttons, and its words, which ride on
/// the replay button (it shows only after a loss).
void BuildLostPanel(Built& b) {
    b.replayButton = kit::MakeButton("Replay Button", b.ct, {-170, -560}, {200, 200},
                                     "Sprites/UI/replay", nullptr);
    b.menuButton =
        kit::MakeButton("Menu Button", b.ct, {170, -560}, {200, 200}, "Sprites/UI/menu", nullptr);
    b.watchVideo = kit::MakeButton("Watch Video", b.ct, {0, -90}, {220, 220},
                                   "Sprites/UI/watchVideo", nullptr);
    for (GameObject* o : {b.replayButton, b.menuButton, b.watchVideo}) {
        o->SetActive(false);
        Buttonise(o);
    }
    Transform* rt = &b.replayButton->transform();
    GameObject* lostTitle = kit::Ui("Lost Title", rt, {170, 860}, {760, 130});
    kit::AddText(lostTitle, "So close!", 100, true, kit::kGold);
    GameObject* lostHint = kit::Ui("Lost Hint", rt, {170, 740}, {760, 80});
    kit::AddText(lostHint, "Move the bumpers and try again", 46, false, kit::kPaleBlue);
    auto* lostPanel = b.replayButton->AddComponent<LostPanel>();
    lostPanel->title = lostTitle;
    lostPanel->hint = lostHint;
    lostPanel->watchVideo = b.watchVideo;
    // The video buys a hint: the button says so.
    GameObject* videoCaption =
        kit::Ui("Watch Video Caption", &b.watchVideo->transform(), {0, -165}, {760, 70});
    kit::AddText(videoCaption, "Watch a video for a hint", 46, true, kit::kPaleGold);
}

/// The result's behaviours: the portrait panel with its buttons, the winning ball and the
/// level clock.
void WireResult(Built& b) {
    auto* portrait = b.portrait->AddComponent<GamePortrait>();
    portrait->timeText = b.bestText;
    portrait->winStars = b.stars;
    portrait->leaderboardButon = b.leaderboardButton;
    portrait->facebookButton = b.facebookButton;
    b.leaderboardButton->GetComponent<Button>()->AddListener(
        kit::Call(portrait, &GamePortrait::OpenLeaderboard));
    b.facebookButton->GetComponent<Button>()->AddListener(
        kit::Call(portrait, &GamePortrait::FbLogin));

    auto* ballWin = b.winBall->AddComponent<BallWin>();
    ballWin->portrait = b.portrait;
    ballWin->stars = b.stars;
    ballWin->darkBackground = b.dark;
    ballWin->time = b.attempt;
    b.winBall->SetActive(false);

    auto* timer = b.bar->AddComponent<Timer>();
    timer->winStars = b.stars;
    timer->timeText = b.timeText;
    timer->levelText = b.levelText;
}

/// The cup's Win (and its slide between two corner markers, if it slides), and the spikes,
/// which the big-win boost hides where they stand level with the cup.
void WireCup(Built& b, const LevelData& d) {
    auto* win = b.cup->AddComponent<Win>();
    win->winStars = b.stars;
    win->timer = b.bar;
    win->glass = b.glass;
    win->leftLid = b.leftLid;
    win->rightLid = b.rightLid;
    win->boostButton = b.boostButton;
    win->fastReplay = b.fastReplay;
    win->scrollContainer = b.board;
    win->walls = b.cupWalls;
    auto* cue = b.fastReplay->AddComponent<FastReplayCue>();
    cue->gameplay = b.camera;
    cue->win = b.cup;
    cue->label = b.replayCue;
    win->lidOn = d.cup.lids;
    if (d.cup.slide) {
        win->horizontalMoving = true;
        win->speed = d.cup.slide->speed;
        Transform* corners = b.board->transform().Find("Corners");
        win->bottomLeftCorner = Marker("Cup Left", corners, {d.cup.slide->left, d.cup.position.y});
        win->bottomRightCorner =
            Marker("Cup Right", corners, {d.cup.slide->right, d.cup.position.y});
    }
    for (GameObject* s : b.spikes) {
        Vec2 p = s->transform().localPosition().xy() * (1 / U);
        if (std::fabs(p.y - d.cup.position.y) < 3) win->spykes.push_back(s);
    }
    for (GameObject* s : b.spikes) {
        auto* spyke = s->AddComponent<Spyke>();
        spyke->win = b.cup;
        spyke->gameplay = b.camera;
    }
}

/// Gameplay's reach into the scene, the controls' clicks, and Common (the bumper allowance).
void WireGameplay(Built& b, const LevelData& d) {
    Gameplay* gameplay = b.gameplay;
    gameplay->bounce = std::make_shared<PhysicsMaterial2D>();
    gameplay->bounce->SetBounciness(0.6f);
    gameplay->bounce->SetFriction(0.1f);
    gameplay->goButton = b.goButton;
    gameplay->bumperButton = b.bumperButton;
    gameplay->boostButton = b.boostButton;
    gameplay->fastReplay = b.fastReplay;
    gameplay->text = b.countText;
    gameplay->winBall = b.winBall;
    gameplay->portrait = b.portrait;
    gameplay->darkBackground = b.dark;
    gameplay->replayButton = b.replayButton;
    gameplay->menuButton = b.menuButton;
    gameplay->watchVideo = b.watchVideo;
    b.watchVideo->GetComponent<Button>()->AddListener(
        kit::Call(b.hintLevel, &Level::StartRewardVideo));
    gameplay->winStars = b.stars;
    gameplay->lockBall = b.lockBall;
    gameplay->win = b.cup;
    gameplay->level = b.hints;
    gameplay->top = b.top;
    gameplay->scrollContainer = b.board;
    gameplay->scroll = b.scroll;
    gameplay->canvas = b.canvasComponent;
    gameplay->bigWinButton = b.drawer.bigWin;
    gameplay->bowlingBallButton = b.drawer.bowlingBall;
    gameplay->bombButton = b.drawer.bomb;
    gameplay->left = d.left;
    gameplay->right = d.right;
    // A two-screen level opens on its cup: long enough to see it once the screen has faded in.
    if (d.screens > 1) gameplay->previewRest = 1.5f;

    auto onClick = [](GameObject* button, std::function<void()> call) {
        button->GetComponent<Button>()->AddListener(std::move(call));
    };
    onClick(b.goButton, kit::Call(gameplay, &Gameplay::CalculateScroll));
    onClick(b.bumperButton, kit::Call(gameplay, &Gameplay::SpawnBumper));
    onClick(b.fastReplay, kit::Call(gameplay, &Gameplay::FastReplay));
    onClick(b.replayButton, kit::Call(gameplay, &Gameplay::ReplayLevel));
    onClick(b.menuButton, kit::Call(gameplay, &Gameplay::MainMenu));
    for (GameObject* o : {b.goButton, b.bumperButton, b.fastReplay, b.pauseButton,
                          b.leaderboardButton, b.facebookButton})
        Buttonise(o);
    // The keys press the buttons they name, and only while those can be pressed.
    b.goButton->GetComponent<Button>()->BindKey(Key::Enter);
    b.goButton->GetComponent<Button>()->BindKey(Key::Space);
    b.replayButton->GetComponent<Button>()->BindKey(Key::Escape);  // closes the lost panel
    b.replayButton->GetComponent<Button>()->BindKey(Key::Enter);

    GameObject* common = GameObject::Create("Common");
    auto* c = common->AddComponent<Common>();
    c->gameplay = b.camera;
    c->bumperCount = d.bumperCount;
}

/// The pause layer: its title, continue and menu buttons and the sound switches, folded away
/// until the pause button is pressed.
void BuildPause(Built& b) {
    GameObject* pause = kit::Fill("Pause", b.ct);
    Transform* pt = &pause->transform();
    GameObject* pauseDark = kit::Fill("Pause Background", pt);
    kit::AddImage(pauseDark, "", kit::Dim(0.78f))->raycastTarget = true;
    GameObject* pauseTitle = kit::Ui("Paused", &pauseDark->transform(), {0, 420}, {700, 140});
    kit::AddText(pauseTitle, "Paused", 96);
    GameObject* cont = kit::MakeButton("Continue", pt, {0, 150}, {420, 150}, "Sprites/UI/button",
                                       nullptr, "Continue", 60);
    GameObject* pauseMenu = kit::MakeButton("Pause Menu", pt, {0, -40}, {420, 150},
                                            "Sprites/UI/button", nullptr, "Menu", 60);
    auto* ps = b.pause = pause->AddComponent<PauseScript>();
    ps->darckBackground = pauseDark;
    ps->continueButton = cont;
    ps->menuButton = pauseMenu;
    b.pauseButton->GetComponent<Button>()->AddListener(kit::Call(ps, &PauseScript::PauseGame));
    cont->GetComponent<Button>()->AddListener(kit::Call(ps, &PauseScript::Continue));
    pauseMenu->GetComponent<Button>()->AddListener(kit::Call(ps, &PauseScript::MainMenu));
    Buttonise(cont);
    Buttonise(pauseMenu);
    b.pauseButton->GetComponent<Button>()->BindKey(Key::Escape);
    cont->GetComponent<Button>()->BindKey(Key::Escape);

    // Sound switches on the pause layer: the speaker unfolds music and effects.
    AddSoundSwitches(pauseDark, &pauseDark->transform(), {0, -330}, {-170, -330}, {170, -330}, 130);
    pauseDark->SetActive(false);
    cont->SetActive(false);
    pauseMenu->SetActive(false);
}

/// The first level plays itself once: a hand shows where to press.
void BuildTutorial(Built& b) {
    GameObject* hand = kit::Ui("Hand", b.ct, {0, -520}, {170, 210});
    kit::AddImage(hand, "Sprites/UI/hand1");
    GameObject* tutor = GameObject::Create("Tutorial");
    auto* l1 = tutor->AddComponent<Level1>();
    l1->hand = hand;
    l1->hand1 = Sprite::Load("Sprites/UI/hand1");
    l1->hand2 = Sprite::Load("Sprites/UI/hand2");
    l1->gameplay = b.camera;
    l1->goButton = b.goButton;
    l1->winStar = b.stars;
}

}  // namespace

bool LevelScene::Build(World& world, const LevelData& d) {
    Built b;
    const int n = d.level;
    const std::string levelName = "Level " + std::to_string(n);

    b.camera = kit::MainCamera(world);
    b.canvas = GameObject::Create("Canvas");
    b.canvasComponent = b.canvas->AddComponent<Canvas>();
    b.ct = &b.canvas->transform();

    BuildBoard(b, d);
    LevelMechanisms::BuildHazards(&b.hazards->transform(), d);
    b.top = b.board->transform().Find("top")->gameObject();

    BuildCup(b, d);
    BuildHud(b, levelName);
    BuildResultPanels(b, levelName, n);
    AddPlayAndHints(b, d);
    BuildStarChain(b, n);
    BuildLostPanel(b);
    WireResult(b);
    WireCup(b, d);
    WireGameplay(b, d);
    BuildPause(b);
    if (n == 1) BuildTutorial(b);
    // Attempts are recorded, and watched again, by the level's replay part.
    SceneParts::Build("Replay", b.ct);

    Animator* transition = kit::AddTransition(b.ct);
    b.gameplay->loadingAnimation = transition;
    b.pause->anim = transition;
    return true;
}

void LevelScene::Register(const std::string& scene, const std::string& path) {
    World::RegisterScene(scene, [path](World& world) {
        std::optional<LevelData> d = LevelFile::Load(path);
        if (!d || !Build(world, *d)) {
            // The file was refused (its line is in the log): show the menu instead.
            GameObject::Create("Main Camera")->AddComponent<Camera>();
            world.LoadScene(Constants::MAIN_MENU_SCENE);
        }
    });
}

void LevelScene::RegisterAll() {
    for (int n : LevelFile::Available())
        Register("Level" + std::to_string(n), LevelFile::PathFor(n));
}

namespace {
const int kRegistered = (LevelScene::RegisterAll(), 0);
}

}  // namespace zv
