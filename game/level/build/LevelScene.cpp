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
#include "game/ads/BannerInset.h"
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
#include "game/level/play/GamePortrait.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Glass.h"
#include "game/level/play/LeftLid.h"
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

constexpr float U = LevelScene::kUnit;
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
        sky = Sprite::Create(base->size(), [base, kSkyPart](cairo_t* cr, double w, double h) {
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

struct Built {
    GameObject* camera = nullptr;
    GameObject* canvas = nullptr;
    GameObject* board = nullptr;
    GameObject* scroll = nullptr;
    GameObject* walls = nullptr;
    GameObject* hazards = nullptr;
    std::vector<GameObject*> spikes;
    GameObject* cup = nullptr;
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
            line->textureScale = {1.f / 96.f, 1};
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
    GameObject* reentry = Marker("Re-entry", &board->transform(), {d.reentryX, 19.55f});
    reentry->SetTag(Constants::GEAR_CONTAINER_TAG);
    reentry->AddComponent<Image>()->sprite = Sprite::Load("Sprites/Level/reentry");
    if (!corners) corners = GameObject::Create("Corners", &board->transform());
}

}  // namespace

bool LevelScene::Build(World& world, const LevelData& d) {
    (void)world;
    Built b;
    const int n = d.level;
    const std::string levelName = "Level " + std::to_string(n);

    b.camera = GameObject::Create("Main Camera");
    b.camera->SetTag(Constants::MAIN_CAMERA_TAG);
    b.camera->AddComponent<Camera>()->background = Color::Rgb(22, 20, 48);

    b.canvas = GameObject::Create("Canvas");
    auto* canvas = b.canvas->AddComponent<Canvas>();
    Transform* ct = &b.canvas->transform();

    BuildBoard(b, d);
    LevelMechanisms::BuildHazards(&b.hazards->transform(), d);
    Transform* boardT = &b.board->transform();
    GameObject* top = boardT->Find("top")->gameObject();

    // The cup keeps its offset from the board; it starts with the board at -10.
    GameObject* cup = GameObject::Create("Cup", ct);
    b.cup = cup;
    cup->SetTag(Constants::WIN_TAG);
    // The canvas takes its scale when it wakes, after this builder: place by local units.
    cup->transform().SetLocalPosition(Canvas3({d.cup.position.x, -10 + d.cup.position.y}));
    cup->AddComponent<Image>()->sprite = Sprite::Load("Sprites/Level/cup");
    cup->AddComponent<EdgeCollider2D>()->SetPoints(
        {{-kCupFloorHalf, kCupFloorY}, {kCupFloorHalf, kCupFloorY}});
    GameObject* cupWalls = GameObject::Create("Cup Walls", &cup->transform());
    cupWalls->AddComponent<EdgeCollider2D>()->SetPoints(kCupWalls);
    GameObject* lockBall = GameObject::Create("Lock", &cup->transform());
    lockBall->SetTag(Constants::LOCK_BALL_TAG);
    auto* lockEdge = lockBall->AddComponent<EdgeCollider2D>();
    lockEdge->SetPoints({{-118, kCupRimY - 8}, {118, kCupRimY - 8}});
    lockEdge->SetEnabled(false);
    GameObject *leftLid = nullptr, *rightLid = nullptr;
    if (d.cup.lids) {
        auto lid = [&](const char* name, const char* sprite, float x) {
            GameObject* o = GameObject::Create(name, &cup->transform());
            o->transform().SetLocalPosition({x, kCupRimY + 8, 0});
            o->AddComponent<Image>()->sprite = Sprite::Load(sprite);
            o->AddComponent<BoxCollider2D>()->SetSize({130, 30});
            return o;
        };
        leftLid = lid("Left Lid", "Sprites/Level/lidLeft", -67);
        auto* ll = leftLid->AddComponent<LeftLid>();
        ll->open = d.cup.lidOpen;
        ll->close = d.cup.lidClose;
        rightLid = lid("Right Lid", "Sprites/Level/lidRight", 67);
        auto* rl = rightLid->AddComponent<RightLid>();
        rl->open = d.cup.lidOpen;
        rl->close = d.cup.lidClose;
    }
    // Index 2 of the canvas is where the ball goes: between the cup and its glass.
    GameObject* glass = GameObject::Create("Glass", ct);
    glass->transform().SetLocalPosition(cup->transform().localPosition());
    glass->AddComponent<Image>()->sprite = Sprite::Load("Sprites/Level/glass");
    glass->AddComponent<Glass>();

    // ---- controls
    GameObject* hud = kit::Fill("HUD", ct);
    Transform* ht = &hud->transform();
    GameObject* bar = kit::Ui("Top Bar", ht, {0, 885}, {1080, 150});
    kit::AddImage(bar, "Sprites/UI/bar");
    bar->AddComponent<BannerInset>();  // slimmer, under the advert banner while one shows
    GameObject* levelLabel = kit::Ui("Level Label", &bar->transform(), {-150, 0}, {460, 96});
    Text* levelText =
        kit::AddText(levelLabel, levelName, 56, true, Color::White(), TextAnchor::MiddleLeft);
    GameObject* clock = kit::Ui("Clock", &bar->transform(), {330, 0}, {330, 96});
    Text* timeText = kit::AddText(clock, "0:00:00", 56, true, Color::Rgb(255, 230, 120),
                                  TextAnchor::MiddleRight);

    GameObject* goButton =
        kit::MakeButton("Go Button", ht, {380, -830}, {220, 220}, "Sprites/UI/go", nullptr);
    // New bumpers appear up and to the left of this button, in open board: keep it clear of
    // the left rail.
    GameObject* bumperButton = kit::MakeButton("Bumper Button", ht, {-300, -830}, {210, 210},
                                               "Sprites/UI/bumperButton", nullptr);
    GameObject* badge = kit::Ui("Badge", &bumperButton->transform(), {72, 72}, {90, 90});
    kit::AddImage(badge, "Sprites/UI/badge");
    GameObject* count = kit::Fill("Count", &badge->transform());
    Text* countText = kit::AddText(count, "0", 52);
    count->AddComponent<BumperText>();
    GameObject* boostButton =
        kit::MakeButton("Boost Button", ht, {-400, -600}, {150, 150}, "Sprites/UI/boost", nullptr);
    boostButton->SetTag(Constants::BOOST_BUTTON_TAG);
    GameObject* fastReplay = kit::MakeButton("Fast Replay", ht, {460, -600}, {130, 130},
                                             "Sprites/UI/fastReplay", nullptr);
    fastReplay->SetTag(Constants::FAST_REPLAY_BUTTON_TAG);
    GameObject* pauseButton = kit::MakeButton("Pause Button", &bar->transform(), {-470, 0},
                                              {120, 120}, "Sprites/UI/pause", nullptr);

    const LevelMechanisms::DrawerButtons drawer = LevelMechanisms::BuildBoostDrawer(
        {ht, boostButton, goButton, bumperButton, b.camera, cup, b.board, top});
    Button* bigWinButton = drawer.bigWin;
    Button* bowlingButton = drawer.bowlingBall;
    Button* bombButton = drawer.bomb;

    // ---- end-of-attempt panels
    GameObject* dark = kit::Fill("Dark Background", ct);
    kit::AddImage(dark, "", Color{0.03f, 0.02f, 0.08f, 0.72f})->raycastTarget = true;
    dark->SetActive(false);

    GameObject* portrait = kit::Ui("Portrait", ct, {0, 20}, {900, 1420});
    kit::AddImage(portrait, "Sprites/UI/panel");
    GameObject* title = kit::Ui("Title", &portrait->transform(), {0, 630}, {700, 110});
    kit::AddText(title, levelName, 72);
    GameObject* bestCaption = kit::Ui("Best Caption", &portrait->transform(), {0, -385}, {600, 60});
    kit::AddText(bestCaption, "BEST", 40, true, Color::Rgb(160, 170, 220));
    GameObject* best = kit::Ui("Best Time", &portrait->transform(), {0, -445}, {600, 80});
    Text* bestText = kit::AddText(best, "0:00:00", 60, true, Color::Rgb(255, 230, 120));
    GameObject* leaderboardButton =
        kit::MakeButton("Leaderboard Button", &portrait->transform(), {330, 630}, {130, 130},
                        "Sprites/UI/leaderboard", nullptr);
    GameObject* facebookButton =
        kit::MakeButton("Facebook Button", &portrait->transform(), {330, 630}, {130, 130},
                        "Sprites/UI/facebook", nullptr);
    if (n == 1) {
        leaderboardButton->SetActive(false);
        facebookButton->SetActive(false);
    }
    portrait->SetActive(false);

    // The result: stars, this attempt's time, and the buttons the star chain shows.
    GameObject* stars = kit::Ui("Win Stars", ct, {0, 20}, {900, 1420});
    GameObject* attempt = kit::Ui("Attempt Time", ct, {0, -300}, {600, 110});
    Text* attemptText = kit::AddText(attempt, "", 80, true, Color::White());
    attempt->SetActive(false);
    auto* mirror = attempt->AddComponent<MirrorText>();
    mirror->from = timeText;
    mirror->to = attemptText;
    // The winning ball grows in the middle of the result panel, over it.
    GameObject* winBall = kit::Ui("Win Ball", ct, {0, 0}, {100, 100});
    kit::AddImage(winBall, "");

    // ---- the classes of level play
    auto* gameplay = b.camera->AddComponent<Gameplay>();
    GameObject* hints = GameObject::Create("Hints");
    auto* hintLevel = hints->AddComponent<Level>();

    auto* winStars = stars->AddComponent<WinStars>();
    winStars->levelCount = n;
    winStars->bumpersForTreeStar = d.bumpersForTreeStar;
    winStars->gameplay = b.camera;

    // The hint steps reach the level's own objects.
    hintLevel->gameplay = b.camera;
    hintLevel->win = cup;
    hintLevel->leftLid = leftLid;
    hintLevel->rightLid = rightLid;
    hintLevel->scrollContainer = b.board;
    for (const LevelData::SawGroup& g : d.sawGroups)
        if (Transform* t = b.hazards->transform().Find("Saw Group " + std::to_string(g.id)))
            if (g.id >= 1 && g.id <= 8) hintLevel->SawContainerRef(g.id) = t->gameObject();
    for (int i = 1; i <= 6; ++i)
        if (Transform* t = b.hazards->transform().Find("Barrier " + std::to_string(i)))
            hintLevel->TeslaRef(i) = t->gameObject();
    // The hint hides the first gate's two sides, arms and all; hiding the gate's rhythm alone
    // would freeze its arms wherever they stood, shut or not.
    if (Transform* t = b.hazards->transform().Find("Left Gear"))
        hintLevel->leftGear = t->gameObject();
    if (Transform* t = b.hazards->transform().Find("Right Gear"))
        hintLevel->rightGear = t->gameObject();
    for (const LevelData::SolutionBumper& s : d.hintSolution())
        hintLevel->solution.push_back({s.x, s.y, s.boardRelative});
    if (auto helper = Level::HelperFor(winStars->levelCount))
        hintLevel->invokeMethod.AddListener([l = Ref<Level>(hintLevel), helper] {
            if (l) (l.get()->*helper)();
        });

    auto resultButton = [&](const char* name, float x, const char* sprite) {
        GameObject* o =
            kit::MakeButton(name, &stars->transform(), {x, -580}, {190, 190}, sprite, nullptr);
        o->SetActive(false);
        Buttonise(o);
        return o;
    };
    GameObject* resultMenu = resultButton("Result Menu", -250, "Sprites/UI/menu");
    GameObject* resultReplay = resultButton("Result Replay", 0, "Sprites/UI/replay");
    GameObject* resultNext = resultButton("Result Next", 250, "Sprites/UI/next");
    resultMenu->GetComponent<Button>()->AddListener([g = Ref<Gameplay>(gameplay)] {
        if (g) g->MainMenu();
    });
    resultReplay->GetComponent<Button>()->AddListener([g = Ref<Gameplay>(gameplay)] {
        if (g) g->ReplayLevel();
    });
    resultNext->GetComponent<Button>()->AddListener([g = Ref<Gameplay>(gameplay), n] {
        if (g) g->NextLevel(std::to_string(n + 1));
    });

    // Three stars: the first turns gold as soon as the panel shows, each calls the next.
    std::vector<GameObject*> starObjects;
    std::vector<Animator*> starAnims;
    for (int i = 0; i < 3; ++i) {
        float x = (i - 1) * 250.f, y = i == 1 ? 470.f : 430.f;
        GameObject* s =
            kit::Ui("Star " + std::to_string(i + 1), &stars->transform(), {x, y}, {200, 200});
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
        star->winStars = stars;
        star->menuButton = resultMenu;
        star->replayButton = resultReplay;
        star->nextButton = resultNext;
        star->goldStar = Sprite::Load("Sprites/UI/starGold");
        star->star2Anim = starAnims[1];
        star->star3Anim = starAnims[2];
    }
    stars->SetActive(false);
    SceneParts::Build("GiftBox", ct);  // offered over the result after three stars

    // The lost panel's own buttons.
    GameObject* replayButton = kit::MakeButton("Replay Button", ct, {-170, -560}, {200, 200},
                                               "Sprites/UI/replay", nullptr);
    GameObject* menuButton =
        kit::MakeButton("Menu Button", ct, {170, -560}, {200, 200}, "Sprites/UI/menu", nullptr);
    GameObject* watchVideo =
        kit::MakeButton("Watch Video", ct, {0, -120}, {220, 220}, "Sprites/UI/watchVideo", nullptr);
    for (GameObject* o : {replayButton, menuButton, watchVideo}) {
        o->SetActive(false);
        Buttonise(o);
    }
    // The lost panel's words ride on its replay button, which shows only after a loss.
    GameObject* lostTitle =
        kit::Ui("Lost Title", &replayButton->transform(), {170, 860}, {760, 130});
    kit::AddText(lostTitle, "So close!", 100, true, Color::Rgb(255, 214, 90));
    GameObject* lostHint = kit::Ui("Lost Hint", &replayButton->transform(), {170, 740}, {760, 80});
    kit::AddText(lostHint, "Move the bumpers and try again", 46, false, Color::Rgb(200, 205, 255));

    auto* portraitBehaviour = portrait->AddComponent<GamePortrait>();
    portraitBehaviour->timeText = bestText;
    portraitBehaviour->winStars = stars;
    portraitBehaviour->leaderboardButon = leaderboardButton;
    portraitBehaviour->facebookButton = facebookButton;
    leaderboardButton->GetComponent<Button>()->AddListener(
        [p = Ref<GamePortrait>(portraitBehaviour)] {
            if (p) p->OpenLeaderboard();
        });
    facebookButton->GetComponent<Button>()->AddListener([p = Ref<GamePortrait>(portraitBehaviour)] {
        if (p) p->FbLogin();
    });

    auto* ballWin = winBall->AddComponent<BallWin>();
    ballWin->portrait = portrait;
    ballWin->stars = stars;
    ballWin->darkBackground = dark;
    ballWin->time = attempt;
    winBall->SetActive(false);

    auto* timer = bar->AddComponent<Timer>();
    timer->winStars = stars;
    timer->timeText = timeText;
    timer->levelText = levelText;

    auto* win = cup->AddComponent<Win>();
    win->winStars = stars;
    win->timer = bar;
    win->glass = glass;
    win->leftLid = leftLid;
    win->rightLid = rightLid;
    win->boostButton = boostButton;
    win->fastReplay = fastReplay;
    win->scrollContainer = b.board;
    win->lidOn = d.cup.lids;
    if (d.cup.slide) {
        win->horizontalMoving = true;
        win->speed = d.cup.slide->speed;
        Transform* corners = boardT->Find("Corners");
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
        spyke->win = cup;
        spyke->gameplay = b.camera;
    }

    gameplay->bounce = std::make_shared<PhysicsMaterial2D>();
    gameplay->bounce->SetBounciness(0.6f);
    gameplay->bounce->SetFriction(0.1f);
    gameplay->goButton = goButton;
    gameplay->bumperButton = bumperButton;
    gameplay->boostButton = boostButton;
    gameplay->fastReplay = fastReplay;
    gameplay->text = countText;
    gameplay->winBall = winBall;
    gameplay->portrait = portrait;
    gameplay->darkBackground = dark;
    gameplay->replayButton = replayButton;
    gameplay->menuButton = menuButton;
    gameplay->watchVideo = watchVideo;
    watchVideo->GetComponent<Button>()->AddListener([l = Ref<Level>(hintLevel)] {
        if (l) l->StartRewardVideo();
    });
    gameplay->winStars = stars;
    gameplay->lockBall = lockBall;
    gameplay->win = cup;
    gameplay->level = hints;
    gameplay->top = top;
    gameplay->scrollContainer = b.board;
    gameplay->scroll = b.scroll;
    gameplay->canvas = canvas;
    gameplay->bigWinButton = bigWinButton;
    gameplay->bowlingBallButton = bowlingButton;
    gameplay->bombButton = bombButton;
    gameplay->left = d.left;
    gameplay->right = d.right;

    Ref<Gameplay> g = gameplay;
    goButton->GetComponent<Button>()->AddListener([g] {
        if (g) g->CalculateScroll();
    });
    bumperButton->GetComponent<Button>()->AddListener([g] {
        if (g) g->SpawnBumper();
    });
    fastReplay->GetComponent<Button>()->AddListener([g] {
        if (g) g->FastReplay();
    });
    replayButton->GetComponent<Button>()->AddListener([g] {
        if (g) g->ReplayLevel();
    });
    menuButton->GetComponent<Button>()->AddListener([g] {
        if (g) g->MainMenu();
    });
    for (GameObject* o :
         {goButton, bumperButton, fastReplay, pauseButton, leaderboardButton, facebookButton})
        Buttonise(o);

    GameObject* common = GameObject::Create("Common");
    auto* c = common->AddComponent<Common>();
    c->gameplay = b.camera;
    c->bumperCount = d.bumperCount;

    // ---- pause
    GameObject* pause = kit::Fill("Pause", ct);
    GameObject* pauseDark = kit::Fill("Pause Background", &pause->transform());
    kit::AddImage(pauseDark, "", Color{0.03f, 0.02f, 0.08f, 0.78f})->raycastTarget = true;
    GameObject* pauseTitle = kit::Ui("Paused", &pauseDark->transform(), {0, 420}, {700, 140});
    kit::AddText(pauseTitle, "Paused", 96);
    GameObject* cont = kit::MakeButton("Continue", &pause->transform(), {0, 150}, {420, 150},
                                       "Sprites/UI/button", nullptr, "Continue", 60);
    GameObject* pauseMenu = kit::MakeButton("Pause Menu", &pause->transform(), {0, -40}, {420, 150},
                                            "Sprites/UI/button", nullptr, "Menu", 60);
    auto* ps = pause->AddComponent<PauseScript>();
    ps->darckBackground = pauseDark;
    ps->continueButton = cont;
    ps->menuButton = pauseMenu;
    Ref<PauseScript> pr = ps;
    pauseButton->GetComponent<Button>()->AddListener([pr] {
        if (pr) pr->PauseGame();
    });
    cont->GetComponent<Button>()->AddListener([pr] {
        if (pr) pr->Continue();
    });
    pauseMenu->GetComponent<Button>()->AddListener([pr] {
        if (pr) pr->MainMenu();
    });
    Buttonise(cont);
    Buttonise(pauseMenu);

    // Sound switches on the pause layer: the speaker unfolds music and effects.
    AddSoundSwitches(pauseDark, &pauseDark->transform(), {0, -330}, {-170, -330}, {170, -330}, 130);
    pauseDark->SetActive(false);
    cont->SetActive(false);
    pauseMenu->SetActive(false);

    // ---- the first level plays itself once
    if (n == 1) {
        GameObject* hand = kit::Ui("Hand", ct, {0, -520}, {170, 210});
        kit::AddImage(hand, "Sprites/UI/hand1");
        GameObject* tutor = GameObject::Create("Tutorial");
        auto* l1 = tutor->AddComponent<Level1>();
        l1->hand = hand;
        l1->hand1 = Sprite::Load("Sprites/UI/hand1");
        l1->hand2 = Sprite::Load("Sprites/UI/hand2");
        l1->gameplay = b.camera;
        l1->goButton = goButton;
        l1->winStar = stars;
    }

    // Attempts are recorded, and watched again, by the level's replay part.
    SceneParts::Build("Replay", ct);
    Animator* transition = kit::AddTransition(ct);
    gameplay->loadingAnimation = transition;
    ps->anim = transition;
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
