/*
 * Measures how hard levels are by playing many seeded attempts in a headless engine, then holds
 * the figures against a list of gates. Run cuts each level's runs into tasks; RunTask plays one
 * task, with bumpers at random places or with the solution's bumpers moved a little, and returns
 * its counts as a Row. Rows from child processes come back as JSON and are added up into one row
 * per level. Levels with few random wins get a second batch before Gates judges the rows and Plot
 * draws them. A run's draws depend on the seed, level, kind and run number alone, so the split
 * into processes does not change them.
 */
#include "app/LevelDifficulty.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/LevelChecker.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/base/Constants.h"
#include "game/level/build/LevelFile.h"
#include "game/level/build/LevelScene.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/LeftLid.h"
#include "game/level/play/RightLid.h"
#include "game/level/play/Win.h"

namespace zv {

namespace {

constexpr float kUnit = Constants::CANVAS_UNIT;
constexpr float kBallRadius = 50 / kUnit;  // the ball's and a bumper's radius in world units
constexpr float kRestSpeed = 0.1f;         // slower than this, a ball is at rest
// Used only on levels with lids, where it replaces kRestSpeed as the speed below which PlayRun
// looks closer.
constexpr float kLidRideSpeed = 1.0f;      // a ball this slow on a lid rides it
// The playable board: inside the side walls, from just above the floor to just below the bar
// with the top of the board in view.
constexpr float kBoardHalfWidth = 5.55f - kBallRadius;
// Both are relative to the board: RandomLayout adds the first to the board's height and the second
// to the level's topY().
constexpr float kBoardBottom = 0.6f, kAboveTop = 0.9f;
// Draws allowed for one bumper before RandomLayout leaves it out.
constexpr int kPlacementTries = 200;
// Limits the places listed, not the count: `stalls` still goes up for every stall.
constexpr size_t kStallPlacesKept = 6;

// ---- seeded draws: one stream per run, whatever ran before it in the process

struct Draws {
    uint64_t state;
    // The level, kind and run sit in separate bits, so they do not cancel each other in the xor.
    // Run 3 of level 2 contributes 2 << 40, the kind << 32 and 3.
    Draws(uint64_t seed, int level, LevelDifficulty::Kind kind, int run)
        : state(seed * 0x9E3779B97F4A7C15ull ^ (uint64_t(level) << 40) ^ (uint64_t(kind) << 32) ^
                uint64_t(run)) {
        // Dropping these two calls, or changing the order of later draws, would change every
        // layout that a given seed produces.
        Next();
        Next();
    }
    // Relies on unsigned arithmetic wrapping round at 64 bits.
    uint64_t Next() {  // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [lo, hi).
    float Uniform(float lo, float hi) {
        // The upper 53 bits are as many as a double holds exactly; times 2^-53 they give a value
        // from 0 up to but not including 1. For -0.3 to 0.3, a value of 0.5 gives 0.
        const double u = double(Next() >> 11) * 0x1.0p-53;
        return lo + static_cast<float>(u * (hi - lo));
    }
};

// ---- boxes

Rect Bounds(const std::array<Vec2, 4>& corners) {
    // Starts from a corner, not from zero, so that a box away from the origin is not stretched to
    // reach it. Turned corners give the upright box around them.
    Vec2 lo = corners[0], hi = corners[0];
    for (Vec2 c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// All four corners are transformed, since a turned image has its extremes at any of them. An
// object without an Image gives an empty box at its own origin.
Rect ImageBox(GameObject* o) {
    auto* img = o->GetComponent<Image>();
    const Rect r = img ? img->LocalRect() : Rect{};
    const Transform& t = o->transform();
    return Bounds({t.TransformPoint(r.min()), t.TransformPoint({r.x, r.y + r.height}),
                   t.TransformPoint(r.max()), t.TransformPoint({r.x + r.width, r.y})});
}

/// The cup's bowl as the ball meets it: the box of its walls from the rim down to the floor,
/// with the lids where it has them. The foot under the bowl is only drawn.
Rect BowlBox(GameObject* cup) {
    Transform* walls = cup->transform().Find("Cup Walls");
    auto* edge = walls ? walls->gameObject()->GetComponent<EdgeCollider2D>() : nullptr;
    // Without wall points the box of the cup's whole image stands in.
    if (!edge || edge->points().empty()) return ImageBox(cup);
    Vec2 lo = walls->TransformPoint(edge->points().front()), hi = lo;
    auto grow = [&](Vec2 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    };
    for (Vec2 p : edge->points())
        grow(walls->TransformPoint(p));
    for (const char* name : {"Left Lid", "Right Lid"})
        if (Transform* lid = cup->transform().Find(name)) {
            const Rect r = ImageBox(lid->gameObject());
            // The lid's box is already upright and in world units, so two opposite corners are
            // enough.
            grow(r.min());
            grow(r.max());
        }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect Shifted(Rect r, Vec2 by) {
    return {r.x + by.x, r.y + by.y, r.width, r.height};
}

/// The share of `box` under the union of `covers`, exactly (the covers cut the box into cells).
float CoveredShare(Rect box, const std::vector<Rect>& covers) {
    // An empty box counts as uncovered, which also keeps the division at the end away from zero.
    if (box.width <= 0 || box.height <= 0) return 0;
    // Every edge of a cover, clamped to the box, becomes a cut. No cover then ends inside a cell,
    // and testing the cell's middle decides for all of it.
    std::vector<float> xs{box.x, box.x + box.width}, ys{box.y, box.y + box.height};
    auto clampX = [&](float v) { return std::clamp(v, box.x, box.x + box.width); };
    auto clampY = [&](float v) { return std::clamp(v, box.y, box.y + box.height); };
    for (const Rect& c : covers) {
        xs.push_back(clampX(c.x));
        xs.push_back(clampX(c.x + c.width));
        ys.push_back(clampY(c.y));
        ys.push_back(clampY(c.y + c.height));
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    double covered = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t k = 0; k + 1 < ys.size(); ++k) {
            const double w = xs[i + 1] - xs[i], h = ys[k + 1] - ys[k];
            // Covers that share an edge or lie outside the box leave cells without area.
            if (w <= 0 || h <= 0) continue;
            const Vec2 mid{(xs[i] + xs[i + 1]) / 2, (ys[k] + ys[k + 1]) / 2};
            for (const Rect& c : covers)
                if (c.width > 0 && c.height > 0 && c.Contains(mid)) {
                    // Stopping at the first cover counts a cell once, however many covers overlap
                    // there. A 10 x 10 box with covers over x 0-5 and 3-5 at full height gives 50
                    // / 100 = 0.5.
                    covered += w * h;
                    break;
                }
        }
    return static_cast<float>(covered / (double(box.width) * box.height));
}

/// The HUD's buttons and bars as the level scene lays them out: the top bar and every button
/// on the HUD, shown now or later in the attempt (fast replay comes with Go). Full-screen
/// layers (the drawer's dim) are not controls. An advert banner covers none of them: it
/// shrinks the whole view (the camera's top inset), the HUD with the board.
std::vector<Rect> HudCovers(World& w) {
    std::vector<Rect> covers;
    GameObject* hud = w.FindByName("HUD");
    auto* hudRect = hud ? hud->GetComponent<RectTransform>() : nullptr;
    // Without a HUD there is nothing to cover the cup, and the shares come out as 0.
    if (!hudRect) return covers;
    // The corners read below come from the layout, so it is brought up to date first.
    RectTransform::LayoutAll(w);
    const Rect whole = Bounds(hudRect->WorldCorners());
    for (Transform* child : hud->transform().children()) {
        GameObject* o = child->gameObject();
        auto* rt = o->GetComponent<RectTransform>();
        if (!rt || (!o->GetComponent<Button>() && o->name() != "Top Bar")) continue;
        const Rect r = Bounds(rt->WorldCorners());
        // Both sides have to reach 90% of the HUD: a bar of full width but little height is kept.
        if (r.width >= 0.9f * whole.width && r.height >= 0.9f * whole.height) continue;
        covers.push_back(r);
    }
    return covers;
}

// ---- one run

enum class End { Won, Lost, Stall, Cradle, TimedOut };

// The pointers belong to the scene that is open now. OpenLevel replaces that scene, so RunTask
// calls Find again in each run.
struct Scene {
    World& w;
    Gameplay* gameplay = nullptr;
    Win* win = nullptr;
    GameObject* board = nullptr;
    PhysicsWorld* physics = nullptr;
    bool lids = false;
    float boardY() const { return board ? board->transform().position().y : -10.f; }
};

Scene Find(World& w, const LevelData& d) {
    Scene s{w};
    s.gameplay = w.FindObjectOfType<Gameplay>();
    s.win = w.FindObjectOfType<Win>();
    s.board = w.FindWithTag(Constants::SCROLL_CONTAINER_TAG);
    s.physics = w.Service<PhysicsWorld>();
    s.lids = d.cup.lids;
    return s;
}

/// Whether `at` lies in the cup's bowl or on its lids (a ball waits there for the lids).
bool InCup(const Scene& s, Vec2 at) {
    // The box is raised by a ball's diameter, so that a ball lying on top of closed lids still
    // counts as in the cup.
    if (!s.win) return false;
    const Rect box = ImageBox(s.win->gameObject());
    return at.x >= box.x && at.x <= box.x + box.width && at.y >= box.y &&
           at.y <= box.y + box.height + 2 * kBallRadius;
}

struct Touching {
    bool bumper = false, lid = false, gear = false;
};
Touching TouchingOf(const Scene& s, Vec2 at) {
    Touching t;
    if (!s.physics) return t;
    // The 0.03 added to the radius catches parts that the ball rests against without overlapping
    // them.
    for (Collider2D* c : s.physics->OverlapCircle(at, kBallRadius + 0.03f)) {
        GameObject* o = c->gameObject();
        if (o->tag() == Constants::BUMPER_TAG) t.bumper = true;
        if (o->GetComponent<LeftLid>() || o->GetComponent<RightLid>()) t.lid = true;
        if (o->name() == "Upper Arm" || o->name() == "Lower Arm") t.gear = true;
    }
    return t;
}

/// Plays the attempt after Go until it is won, the ball is lost, the ball rests for good, or
/// the time runs out. `stallAt` gets the board place of a stall or a cradle.
End PlayRun(Scene& s, double& sim, Vec2& stallAt) {
    // 60 s at 60 frames a second make 3600 frames; the rest and gear waits are turned into frames
    // the same way.
    const int frames = static_cast<int>(std::ceil(LevelChecker::kTimeLimit * 60));
    const int restFrames = static_cast<int>(std::lround(LevelDifficulty::kRestSeconds * 60));
    const int gearWaitFrames =
        static_cast<int>(std::lround(LevelDifficulty::kGearWaitSeconds * 60));
    Ref<GameObject> ball;
    // Tells a ball that has not appeared yet from one that is gone: with no ball, false means wait
    // and true means lost.
    bool seen = false;
    int rest = 0;
    for (int i = 0; i < frames; ++i) {
        s.w.Frame();
        sim += s.w.deltaTime();
        // Tested before the loss, so a frame with both flags is a win, as in LevelChecker's Play.
        if (s.win && s.win->fireworcksActive) return End::Won;
        if (s.gameplay && s.gameplay->lose) return End::Lost;
        if (!ball) {
            if (seen) return End::Lost;  // a hazard took it: the loss is only told a second later
            ball = s.w.FindWithTag(Constants::BALL_TAG);
            seen = static_cast<bool>(ball);
            continue;
        }
        auto* body = ball->GetComponent<Rigidbody2D>();
        if (!body) {  // between screens
            rest = 0;
            continue;
        }
        const float speed = body->velocity().Length();
        // The limit is 1.0 with lids and 0.1 without. A faster ball leaves here, before any
        // physics query is made.
        if (speed >= std::max(kRestSpeed, s.lids ? kLidRideSpeed : 0.f)) {
            rest = 0;
            continue;
        }
        const Vec2 at = ball->transform().position().xy();
        bool resting = speed < kRestSpeed;
        // Between the two speeds a ball counts as resting only while it rides a lid outside the
        // cup, carried along by the lid.
        if (!resting && s.lids) resting = TouchingOf(s, at).lid && !InCup(s, at);
        // The frames have to follow one another; a single one that is not at rest starts the count
        // again.
        rest = resting ? rest + 1 : 0;
        if (rest < restFrames) continue;
        // A ball in the cup is waiting for the lids, not stuck, so its count starts over and the
        // run goes on to a win, a loss or the time limit.
        if (InCup(s, at)) {
            rest = 0;
            continue;
        }
        // The gear wait below leaves `rest` as it is, so that the count can reach gearWaitFrames;
        // a ball still held by then ends the run.
        const Touching touching = TouchingOf(s, at);
        // A gear gate holds a ball until it next moves: a wait, up to a whole rhythm.
        if (touching.gear && !touching.bumper && rest < gearWaitFrames) continue;
        // Taken relative to the board, so that the place does not depend on how far the level has
        // scrolled: a ball at -7 over a board at -10 is reported at 3.
        stallAt = {at.x, at.y - s.boardY()};
        return touching.bumper ? End::Cradle : End::Stall;
    }
    return End::TimedOut;
}

/// Puts bumpers at world places as a player leaves them: the first level's tutorial bumper is
/// moved (and its tutorial stopped), the rest come from the stock.
void Place(Scene& s, const std::vector<Vec2>& at) {
    // Stays empty when there is no tutorial, and then every place gets a bumper from SpawnBumper.
    std::vector<GameObject*> existing;
    if (GameObject* tutorial = s.w.FindByName("Tutorial")) {
        tutorial->SetActive(false);
        existing = s.w.FindGameObjectsWithTag(Constants::BUMPER_TAG);
    }
    // With one tutorial bumper and three places, the first place moves that bumper and the other
    // two spawn new ones.
    for (size_t i = 0; i < at.size(); ++i) {
        if (i < existing.size())
            existing[i]->transform().SetPosition({at[i].x, at[i].y, 0});
        else
            s.gameplay->SpawnBumper({at[i].x, at[i].y, 0});
    }
    // Removes tutorial bumpers beyond the places given, which would otherwise take part in the
    // run.
    for (size_t i = at.size(); i < existing.size(); ++i)
        s.w.Destroy(existing[i]);
}

/// The whole allowance at uniform random places on the playable board; a place that overlaps
/// a fixed part (any collider but a bumper) or another of the layout's bumpers is drawn again.
std::vector<Vec2> RandomLayout(const Scene& s, const LevelData& d, Draws& draws) {
    // A bumper that finds no clear place in kPlacementTries draws is left out, so the layout may
    // hold fewer than bumperCount.
    std::vector<Vec2> out;
    const float boardY = s.boardY();
    for (int k = 0; k < d.bumperCount; ++k) {
        for (int tries = 0; tries < kPlacementTries; ++tries) {
            // Braces fix the order of evaluation: x is drawn before y. With the order left open,
            // as in a function call's arguments, one seed could give different layouts.
            const Vec2 p{draws.Uniform(-kBoardHalfWidth, kBoardHalfWidth),
                         boardY + draws.Uniform(kBoardBottom, d.topY() + kAboveTop)};
            // Two bumpers of the same radius overlap when their centres are closer than twice that
            // radius.
            bool clear = std::none_of(out.begin(), out.end(),
                                      [&](Vec2 o) { return (o - p).Length() < 2 * kBallRadius; });
            // The physics query runs only for a place that already keeps clear of the layout's own
            // bumpers. Those are not in the scene yet, so the query could not find them.
            if (clear && s.physics)
                for (Collider2D* c : s.physics->OverlapCircle(p, kBallRadius))
                    if (c->gameObject()->tag() != Constants::BUMPER_TAG) clear = false;
            if (clear) {
                out.push_back(p);
                break;
            }
        }
    }
    return out;
}

/// The level file's solution, each bumper moved by up to `margin` on each axis.
std::vector<Vec2> MovedSolution(const Scene& s, const LevelData& d, float margin, Draws& draws) {
    std::vector<Vec2> out;
    const float boardY = s.boardY();
    for (const LevelData::SolutionBumper& b : d.solution) {
        // Each axis moves on its own, so with a margin of 0.3 a bumper can end up about 0.42 away,
        // at the corner of the square. Moved places are not tested for overlap.
        const float dx = draws.Uniform(-margin, margin), dy = draws.Uniform(-margin, margin);
        out.push_back({b.x + dx, (b.boardRelative ? boardY + b.y : b.y) + dy});
    }
    return out;
}

// Expects a freshly opened level, before any bumper is placed or Go is pressed. The result is a
// property of the scene, not of a run.
void Measure(World& w, const LevelData& d, LevelDifficulty::Row& row) {
    Scene s = Find(w, d);
    const std::vector<Rect> covers = HudCovers(w);
    // Both boxes as they stand with the lowest screen in view, where the ball meets them.
    const Vec2 toLowest{0, -10 - s.boardY()};
    if (s.win) {
        // The shift is -10 less the board's present height: for a board at -4 the box moves down
        // by 6.
        Rect cup = Shifted(BowlBox(s.win->gameObject()), toLowest);
        // A sliding cup is measured over its whole track, taking the slide's ends as positions of
        // its centre. A cup 2 wide sliding from -3 to 3 becomes a box from -4 to 4.
        if (d.cup.slide) {
            const float half = cup.width / 2;
            cup.x = d.cup.slide->left - half;
            cup.width = d.cup.slide->right - d.cup.slide->left + 2 * half;
        }
        row.cupCovered = CoveredShare(cup, covers);
    }
    if (GameObject* marker = w.FindWithTag(Constants::GEAR_CONTAINER_TAG))
        row.reentryCovered = CoveredShare(Shifted(ImageBox(marker), toLowest), covers);
}

}  // namespace

// ---- rows

void LevelDifficulty::Row::Add(const Row& o) {
    // Leaves `level` alone, because Run has already set it in the rows that results are added to.
    layouts += o.layouts;
    layoutWins += o.layoutWins;
    margin03Runs += o.margin03Runs;
    margin03Wins += o.margin03Wins;
    margin06Runs += o.margin06Runs;
    margin06Wins += o.margin06Wins;
    stalls += o.stalls;
    cradles += o.cradles;
    timeouts += o.timeouts;
    // The maximum, not the sum: one task of a level measures the cover and the others bring 0,
    // which must not lower it.
    cupCovered = std::max(cupCovered, o.cupCovered);
    reentryCovered = std::max(reentryCovered, o.reentryCovered);
    for (Vec2 p : o.stallPlaces)
        if (stallPlaces.size() < kStallPlacesKept) stallPlaces.push_back(p);
    simSeconds += o.simSeconds;
    // Keeps the first error and drops later ones.
    if (error.empty()) error = o.error;
}

// Plays runs `first` to `first + count - 1` in one engine. An error ends the task early, and the
// counts reached until then go back with it.
LevelDifficulty::Row LevelDifficulty::RunTask(int level, Kind kind, int first, int count,
                                              uint64_t seed) {
    Row row;
    row.level = level;
    auto data = LevelFile::Load(LevelFile::PathFor(level));
    if (!data) {
        row.error = "the level file was refused";
        return row;
    }
    // From here on every return has to put the setting back.
    const bool was = Log::Quiet();
    Log::SetQuiet(true);
    EngineOptions options;
    options.headless = true;
    options.seed = seed;
    Engine engine(options);
    World& w = engine.world();
    if (!w.LoadSceneNow("Loading")) {
        row.error = "no loading scene";
        Log::SetQuiet(was);
        return row;
    }
    const float cycle = LevelChecker::LongestCycle(*data);
    // Has no effect for Random, which never reads it.
    const float margin = kind == Kind::Margin1 ? kMargin1 : kMargin2;
    for (int run = first; run < first + count; ++run) {
        if (!LevelChecker::OpenLevel(w, level, row.simSeconds)) {
            row.error = "the level did not open";
            break;
        }
        // Run 0 of the random kind falls into a single task, so each level is measured once. It
        // happens before bumpers are placed.
        if (kind == Kind::Random && run == 0) Measure(w, *data, row);
        // A new stream for each run, so a run draws the same values whichever task holds it and
        // whatever ran before.
        Draws draws(seed, level, kind, run);
        std::vector<Vec2> at;
        if (kind == Kind::Random) {
            // Random layouts get no wait: they are placed and started as soon as the level is
            // open.
            at = RandomLayout(Find(w, *data), *data, draws);
        } else {
            // The moment of Go is itself random within the longest cycle. It is the first draw,
            // ahead of the bumpers' moves.
            LevelChecker::RunUntil(
                w, draws.Uniform(0, cycle), [] { return false; }, row.simSeconds);
            // Looked up after the wait, since board-relative bumpers need the board's height as it
            // is now.
            at = MovedSolution(Find(w, *data), *data, margin, draws);
        }
        Scene s = Find(w, *data);
        if (!s.gameplay) {
            row.error = "the level has no controller";
            break;
        }
        // The bumpers have to stand before CalculateScroll, which is Go.
        Place(s, at);
        s.gameplay->CalculateScroll();
        Vec2 stallAt;
        const End end = PlayRun(s, row.simSeconds, stallAt);
        const bool won = end == End::Won;
        if (kind == Kind::Random) {
            ++row.layouts;
            // A bool adds 1 for a win and 0 otherwise.
            row.layoutWins += won;
        } else if (kind == Kind::Margin1) {
            ++row.margin03Runs;
            row.margin03Wins += won;
        } else {
            ++row.margin06Runs;
            row.margin06Wins += won;
        }
        if (end == End::Stall) {
            ++row.stalls;
            if (row.stallPlaces.size() < kStallPlacesKept) row.stallPlaces.push_back(stallAt);
        }
        // Cradles and timeouts are counted apart from stalls; only stalls have a gate of their
        // own.
        row.cradles += end == End::Cradle;
        row.timeouts += end == End::TimedOut;
    }
    Log::SetQuiet(was);
    return row;
}

namespace {

// ---- rows between processes

nlohmann::json ToJson(const LevelDifficulty::Row& r) {
    // Only the places are rounded, to hundredths. The counts and shares pass through whole, as the
    // parent adds them up.
    nlohmann::json places = nlohmann::json::array();
    for (Vec2 p : r.stallPlaces)
        places.push_back({std::round(p.x * 100) / 100, std::round(p.y * 100) / 100});
    return {{"level", r.level},
            {"layouts", r.layouts},
            {"layout_wins", r.layoutWins},
            {"margin_03_runs", r.margin03Runs},
            {"margin_03_wins", r.margin03Wins},
            {"margin_06_runs", r.margin06Runs},
            {"margin_06_wins", r.margin06Wins},
            {"stalls", r.stalls},
            {"cradles", r.cradles},
            {"timeouts", r.timeouts},
            {"cup_covered", r.cupCovered},
            {"reentry_covered", r.reentryCovered},
            {"stall_at", places},
            {"sim_seconds", r.simSeconds},
            {"error", r.error}};
}

// at() throws when a key is missing, so the keys have to match those of ToJson.
LevelDifficulty::Row FromJson(const nlohmann::json& j) {
    LevelDifficulty::Row r;
    r.level = j.at("level").get<int>();
    r.layouts = j.at("layouts").get<int>();
    r.layoutWins = j.at("layout_wins").get<int>();
    r.margin03Runs = j.at("margin_03_runs").get<int>();
    r.margin03Wins = j.at("margin_03_wins").get<int>();
    r.margin06Runs = j.at("margin_06_runs").get<int>();
    r.margin06Wins = j.at("margin_06_wins").get<int>();
    r.stalls = j.at("stalls").get<int>();
    r.cradles = j.at("cradles").get<int>();
    r.timeouts = j.at("timeouts").get<int>();
    r.cupCovered = j.at("cup_covered").get<float>();
    r.reentryCovered = j.at("reentry_covered").get<float>();
    for (const auto& p : j.at("stall_at"))
        r.stallPlaces.push_back({p.at(0).get<float>(), p.at(1).get<float>()});
    r.simSeconds = j.at("sim_seconds").get<double>();
    r.error = j.at("error").get<std::string>();
    return r;
}

// Covers the runs from `first` up to but not including `first + count`.
struct Task {
    int level;
    LevelDifficulty::Kind kind;
    int first, count;
};

/// Cuts `runs` runs of one kind into tasks of a fixed size, so that the draws of a run never
/// depend on how many processes there are.
void AddTasks(std::vector<Task>& tasks, int level, LevelDifficulty::Kind kind, int from, int runs) {
    // The last task takes what is left: with 20 runs to a task, 50 runs from 0 become 0-19, 20-39
    // and 40-49.
    for (int first = from; first < from + runs; first += LevelDifficulty::kRunsPerTask)
        tasks.push_back(
            {level, kind, first, std::min(LevelDifficulty::kRunsPerTask, from + runs - first)});
}

/// Runs the tasks on `jobs` processes and adds each task's figures to its level's row.
void RunTasks(const std::vector<Task>& tasks, int jobs, uint64_t seed,
              std::vector<LevelDifficulty::Row>& rows, const std::vector<int>& levels) {
    // `rows` and `levels` run side by side, so a level's position in one is its position in the
    // other. The level has to be in the list.
    auto rowOf = [&](int level) -> LevelDifficulty::Row& {
        const size_t i =
            static_cast<size_t>(std::find(levels.begin(), levels.end(), level) - levels.begin());
        return rows[i];
    };
    if (jobs <= 1) {
        for (const Task& t : tasks)
            rowOf(t.level).Add(LevelDifficulty::RunTask(t.level, t.kind, t.first, t.count, seed));
        return;
    }
    std::vector<std::string> errors;
    const std::vector<std::string> answers = LevelChecker::RunInProcesses(
        tasks.size(), jobs,
        [&](size_t i) {
            const Task& t = tasks[i];
            return ToJson(LevelDifficulty::RunTask(t.level, t.kind, t.first, t.count, seed)).dump();
        },
        errors);
    // Added in task order, not in the order the processes ended, so the stall places kept and the
    // first error are the same from run to run.
    for (size_t i = 0; i < tasks.size(); ++i) {
        const nlohmann::json j = nlohmann::json::parse(answers[i], nullptr, false);
        if (errors[i].empty() && j.is_object()) {
            rowOf(tasks[i].level).Add(FromJson(j));
        } else {
            // A row of zeros with an error: adding it marks the level without touching the counts
            // of its other tasks.
            LevelDifficulty::Row failed;
            failed.level = tasks[i].level;
            failed.error = errors[i].empty() ? "its process gave no result" : errors[i];
            rowOf(tasks[i].level).Add(failed);
        }
    }
}

/// Synthesises the sounds and draws the sprites once, in this process, so that every task's
/// process starts with them instead of making its own.
void WarmCaches(int level) {
    const bool was = Log::Quiet();
    Log::SetQuiet(true);
    {
        // The inner block destroys this engine before the caller goes on to start processes.
        // Whether the level opened is not reported, as the tasks meet the same failure and record
        // it.
        EngineOptions options;
        options.headless = true;
        Engine engine(options);
        double sim = 0;
        if (engine.world().LoadSceneNow("Loading"))
            LevelChecker::OpenLevel(engine.world(), level, sim);
    }
    Log::SetQuiet(was);
}

// Takes a copy, so sorting does not disturb the caller. An even count averages the middle two: 1,
// 2, 4 and 10 give 3. An empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Takes a fraction, not a percentage: 0.1234 with one decimal becomes "12.3%".
std::string Percent(double share, int decimals = 1) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f%%", decimals, share * 100);
    return buf;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : ", ") + p;
    return out;
}

/// Rest levels: easier than both neighbours.
std::vector<int> RestLevels(const std::vector<LevelDifficulty::Row>& rows) {
    // The win share has to be strictly above both neighbours, so 5%, 8%, 6% makes the middle one a
    // rest level and a tie makes none. The first and last rows have only one neighbour and are
    // never chosen.
    std::vector<int> out;
    for (size_t i = 1; i + 1 < rows.size(); ++i)
        if (rows[i].randomWinShare() > rows[i - 1].randomWinShare() &&
            rows[i].randomWinShare() > rows[i + 1].randomWinShare())
            out.push_back(rows[i].level);
    return out;
}

// Blocks go by position in `rows`, not by level number, so they match levels 1-10, 11-20 and so on
// only when WholeGame holds. A block without rows gets 0.
std::vector<double> BlockMedians(const std::vector<LevelDifficulty::Row>& rows) {
    std::vector<double> medians;
    for (size_t b = 0; b < 5; ++b) {
        std::vector<double> shares;
        for (size_t i = b * 10; i < b * 10 + 10 && i < rows.size(); ++i)
            shares.push_back(rows[i].randomWinShare());
        medians.push_back(Median(shares));
    }
    return medians;
}

// The gates and plot lines that index rows by position, such as rows[49] for level 50, depend on
// this.
bool WholeGame(const std::vector<LevelDifficulty::Row>& rows) {
    if (rows.size() != 50) return false;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].level != static_cast<int>(i) + 1) return false;
    return true;
}

}  // namespace

std::vector<LevelDifficulty::Gate> LevelDifficulty::Gates(const std::vector<Row>& rows) {
    std::vector<Gate> gates;
    // `fails` picks the levels and `what` gives the text after the number. The detail then reads
    // like "12 (3), 17 (1)", while `failures` holds the bare numbers for scripts.
    auto perLevel = [&](const char* id, const std::string& name, auto fails, auto what) {
        Gate g{id, name, true, "", {}};
        std::vector<std::string> bad;
        for (const Row& r : rows)
            if (fails(r)) {
                bad.push_back(std::to_string(r.level) + what(r));
                g.failures.push_back(std::to_string(r.level));
            }
        g.passed = bad.empty();
        g.detail = Join(bad);
        gates.push_back(g);
    };
    perLevel(
        "measured", "every level measured", [](const Row& r) { return !r.error.empty(); },
        [](const Row& r) { return " (" + r.error + ")"; });
    perLevel(
        "stall", "no stall in any run", [](const Row& r) { return r.stalls > 0; },
        [](const Row& r) { return " (" + std::to_string(r.stalls) + ")"; });
    perLevel(
        "cup", "the cup never under a button or bar", [](const Row& r) { return r.cupCovered > 0; },
        [](const Row& r) { return " (" + Percent(r.cupCovered, 0) + ")"; });
    perLevel(
        "reentry", "the re-entry point never under a button or bar",
        [](const Row& r) { return r.reentryCovered > 0; },
        [](const Row& r) { return " (" + Percent(r.reentryCovered, 0) + ")"; });
    // The comparison is strict, so exactly 80% passes; the same goes for 35% in the next gate.
    perLevel(
        "margin03", "margin at 0.3 of at least 80%",
        [](const Row& r) { return r.margin03() < 0.8; },
        [](const Row& r) { return " (" + Percent(r.margin03(), 0) + ")"; });
    perLevel(
        "margin06", "margin at 0.6 of at least 35%",
        [](const Row& r) { return r.margin06() < 0.35; },
        [](const Row& r) { return " (" + Percent(r.margin06(), 0) + ")"; });
    // With part of the game, only the six gates above apply; the rest compare blocks and
    // neighbours of the full set.
    if (!WholeGame(rows)) return gates;

    const std::vector<double> medians = BlockMedians(rows);
    {
        Gate g{"blocks", "the median of each block of ten never rises", true, "", {}};
        std::vector<std::string> bad;
        // Equal medians pass. For b = 1 the block is named "11-20".
        for (size_t b = 1; b < medians.size(); ++b)
            if (medians[b] > medians[b - 1]) {
                const std::string block =
                    std::to_string(b * 10 + 1) + "-" + std::to_string(b * 10 + 10);
                bad.push_back(block + " (" + Percent(medians[b], 2) + " over " +
                              Percent(medians[b - 1], 2) + ")");
                g.failures.push_back(block);
            }
        g.passed = bad.empty();
        g.detail = Join(bad);
        gates.push_back(g);
    }
    {
        // With a first median of 20% the last has to be below 2%. A first median of 0 cannot pass,
        // as no share is below 0.
        Gate g{"lastblock",
               "the last block's median under a tenth of the first's",
               medians[4] < medians[0] / 10,
               "",
               {}};
        g.detail = Percent(medians[4], 2) + " against " + Percent(medians[0], 2);
        if (!g.passed) g.failures.push_back("41-50");
        gates.push_back(g);
    }
    {
        Gate g{"late", "no level of 41-50 above the median of 1-10", true, "", {}};
        std::vector<std::string> bad;
        // Index 40 is level 41.
        for (size_t i = 40; i < 50; ++i)
            if (rows[i].randomWinShare() > medians[0]) {
                bad.push_back(std::to_string(rows[i].level) + " (" +
                              Percent(rows[i].randomWinShare(), 2) + ")");
                g.failures.push_back(std::to_string(rows[i].level));
            }
        g.passed = bad.empty();
        g.detail = Join(bad);
        gates.push_back(g);
    }
    {
        const double finale = rows[49].randomWinShare();
        // Counts the levels with a strictly lower win share. Up to four may be harder than the
        // last level, and ties do not count against it.
        int harder = 0;
        for (const Row& r : rows)
            harder += r.randomWinShare() < finale;
        Gate g{"finale", "level 50 among the five hardest", harder < 5, "", {}};
        g.detail = std::to_string(harder) + " levels harder, level 50 at " + Percent(finale, 2);
        if (!g.passed) g.failures.push_back("50");
        gates.push_back(g);
    }
    {
        const std::vector<int> rests = RestLevels(rows);
        Gate g{"rest", "a rest level at most once in five levels", true, "", {}};
        std::vector<std::string> bad;
        // Comparing each with the one before is enough because the list is ascending. Rest levels
        // 12 and 16 fail; 12 and 17 pass.
        for (size_t i = 1; i < rests.size(); ++i)
            if (rests[i] - rests[i - 1] < 5) {
                bad.push_back(std::to_string(rests[i - 1]) + " and " + std::to_string(rests[i]));
                g.failures.push_back(std::to_string(rests[i - 1]) + "+" + std::to_string(rests[i]));
            }
        g.passed = bad.empty();
        g.detail = Join(bad);
        gates.push_back(g);
    }
    return gates;
}

// ---- the plot

bool LevelDifficulty::Plot(const std::vector<Row>& rows, const std::vector<Gate>& gates,
                           const std::string& file) {
    constexpr int W = 1400, H = 1020;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    // `align` moves the text left by a part of its width: 0 starts it at x, 0.5 centres it and 1
    // ends it there.
    auto text = [&](double x, double y, const std::string& t, double size, double align = 0) {
        cairo_set_font_size(cr, size);
        cairo_text_extents_t e;
        cairo_text_extents(cr, t.c_str(), &e);
        cairo_move_to(cr, x - e.x_advance * align, y);
        cairo_show_text(cr, t.c_str());
    };
    const double left = 90, right = W - 30;
    // At least 1, so that an empty list does not divide by zero. Fifty rows make columns 1280 / 50
    // = 25.6 pixels wide.
    const int count = std::max(1, static_cast<int>(rows.size()));
    const double step = (right - left) / count;
    auto xOf = [&](size_t i) { return left + step * (double(i) + 0.5); };

    // The random-win share on a log scale, from 0.01% to 100%; a share of 0 sits on the floor.
    const double top1 = 70, bottom1 = 520;
    const double lo = std::log10(1e-4), hi = 0;
    auto yShare = [&](double share) {
        // Zero is handled apart because its logarithm has no finite value. A share of 1% has the
        // logarithm -2, half way from -4 to 0, and lands at 520 - 0.5 * 450 = 295.
        const double l = share > 0 ? std::clamp(std::log10(share), lo, hi) : lo;
        return bottom1 - (l - lo) / (hi - lo) * (bottom1 - top1);
    };
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
    text(left, 32, "Random-win share per level (log scale) and the block medians", 22);
    cairo_set_line_width(cr, 1);
    for (double share : {1e-4, 1e-3, 1e-2, 1e-1, 1.0}) {
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.88);
        cairo_move_to(cr, left, yShare(share));
        cairo_line_to(cr, right, yShare(share));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.35);
        // Two decimals below 1%, or the lowest line would be labelled 0%.
        text(left - 8, yShare(share) + 5, Percent(share, share < 0.01 ? 2 : 0), 14, 1);
    }
    const double blockColours[5][3] = {{0.30, 0.65, 0.35},
                                       {0.25, 0.55, 0.80},
                                       {0.55, 0.40, 0.80},
                                       {0.90, 0.55, 0.20},
                                       {0.85, 0.25, 0.30}};
    std::vector<int> rests = RestLevels(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        // Coloured by level number, so a partial list keeps the colours of the full one. Levels
        // above 50 share the last colour.
        const auto& c = blockColours[std::min<size_t>(4, static_cast<size_t>(r.level - 1) / 10)];
        cairo_set_source_rgb(cr, c[0], c[1], c[2]);
        const double y = yShare(r.randomWinShare());
        cairo_rectangle(cr, xOf(i) - step * 0.35, y, step * 0.7, bottom1 - y);
        cairo_fill(cr);
        // Such a bar has no height, so a written 0 shows that the level is there.
        if (r.layoutWins == 0) {
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            text(xOf(i), bottom1 - 6, "0", 12, 0.5);
        }
        if (std::find(rests.begin(), rests.end(), r.level) != rests.end()) {
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            text(xOf(i), y - 6, "rest", 11, 0.5);
        }
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
        // Beyond 20 rows only every fifth level is labelled, to keep the numbers apart.
        if (r.level % 5 == 0 || rows.size() <= 20)
            text(xOf(i), bottom1 + 18, std::to_string(r.level), 13, 0.5);
    }
    if (WholeGame(rows)) {
        const std::vector<double> medians = BlockMedians(rows);
        cairo_set_line_width(cr, 3);
        for (size_t b = 0; b < 5; ++b) {
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            // Each line runs from the left edge of the block's first column to the right edge of
            // its tenth.
            cairo_move_to(cr, xOf(b * 10) - step * 0.5, yShare(medians[b]));
            cairo_line_to(cr, xOf(b * 10 + 9) + step * 0.5, yShare(medians[b]));
            cairo_stroke(cr);
            text(xOf(b * 10 + 5), yShare(medians[b]) - 8, "median " + Percent(medians[b], 2), 13,
                 0.5);
        }
        const double dash[] = {6, 4};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 1.5);
        cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
        cairo_move_to(cr, left, yShare(medians[0] / 10));
        cairo_line_to(cr, right, yShare(medians[0] / 10));
        cairo_stroke(cr);
        // Back to solid lines; the dash would otherwise stay on for the strokes of the margin
        // chart.
        cairo_set_dash(cr, nullptr, 0, 0);
        text(left + 4, yShare(medians[0] / 10) + 15, "a tenth of the first block's median", 13);
    }

    // The margins, 0..100%, with their gates.
    const double top2 = 590, bottom2 = 760;
    // Linear, unlike the chart above: 0.8 lands at 760 - 0.8 * 170 = 624.
    auto yMargin = [&](double m) { return bottom2 - m * (bottom2 - top2); };
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
    text(left, top2 - 14, "Solution margin: bumpers moved up to 0.3 (dark) and 0.6 (light)", 18);
    for (double m : {0.0, 0.35, 0.8, 1.0}) {
        cairo_set_source_rgb(cr, m == 0.35 || m == 0.8 ? 0.85 : 0.8, 0.8, 0.85);
        cairo_move_to(cr, left, yMargin(m));
        cairo_line_to(cr, right, yMargin(m));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.35);
        text(left - 8, yMargin(m) + 5, Percent(m, 0), 14, 1);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        cairo_set_source_rgb(cr, 0.2, 0.3, 0.6);
        // The dark bar ends 0.02 of a column left of the centre and the light one starts 0.02
        // right of it, so the pair never touches.
        cairo_rectangle(cr, xOf(i) - step * 0.38, yMargin(r.margin03()), step * 0.36,
                        bottom2 - yMargin(r.margin03()));
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.55, 0.7, 0.95);
        cairo_rectangle(cr, xOf(i) + step * 0.02, yMargin(r.margin06()), step * 0.36,
                        bottom2 - yMargin(r.margin06()));
        cairo_fill(cr);
        // Marks a level that fails the stall, cup or re-entry gate.
        if (r.stalls > 0 || r.cupCovered > 0 || r.reentryCovered > 0) {
            cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
            text(xOf(i), bottom2 + 16, "!", 14, 0.5);
        }
    }

    // The gates, one a line.
    double y = 805;
    for (const Gate& g : gates) {
        cairo_set_source_rgb(cr, g.passed ? 0.15 : 0.8, g.passed ? 0.55 : 0.1, 0.15);
        std::string line = (g.passed ? "pass  " : "FAIL  ") + g.name;
        if (!g.passed && !g.detail.empty()) line += ": " + g.detail;
        // 187 characters and three dots make 190, so a cut line is no longer than the longest
        // uncut one.
        if (line.size() > 190) line = line.substr(0, 187) + "...";
        text(left, y, line, 13);
        y += 17;
    }

    cairo_destroy(cr);
    std::error_code ec;
    const std::filesystem::path path(file);
    // A bare file name has no parent to create. An error here is not examined, because the write
    // below then fails and gives false.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// ---- the command

int LevelDifficulty::Run(const std::vector<int>& levels, bool json, const Options& options) {
    std::vector<int> todo = levels.empty() ? LevelFile::Available() : levels;
    // Ascending order without duplicates is needed further on: WholeGame and RestLevels compare by
    // position, and a level named twice would have its runs added to one row twice.
    std::sort(todo.begin(), todo.end());
    todo.erase(std::unique(todo.begin(), todo.end()), todo.end());
    if (todo.empty()) {
        std::fprintf(stderr, "check-levels: no level files found in %s\n",
                     LevelFile::Folder().c_str());
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<Row> rows(todo.size());
    for (size_t i = 0; i < todo.size(); ++i)
        rows[i].level = todo[i];

    // Has to run before the tasks, since a child process starts with what its parent holds at the
    // fork.
    WarmCaches(todo.front());
    std::vector<Task> tasks;
    for (int level : todo) {
        // Each kind numbers its runs from 0; the kind is part of the draw seed, so equal numbers
        // do not mean equal draws.
        AddTasks(tasks, level, Kind::Random, 0, options.layouts);
        AddTasks(tasks, level, Kind::Margin1, 0, options.marginLayouts);
        AddTasks(tasks, level, Kind::Margin2, 0, options.marginLayouts);
    }
    const int jobs = LevelChecker::Jobs(tasks.size());
    RunTasks(tasks, jobs, options.seed, rows, todo);
    // Where wins are few, a share is a count of a handful: three times more layouts there.
    std::vector<Task> more;
    // The extra runs start where the first batch ended, so none is repeated: with 200 layouts they
    // are 200 to 799, 800 in all. Levels with an error are left out.
    for (const Row& r : rows)
        if (r.error.empty() && r.layoutWins < kFewWins)
            AddTasks(more, r.level, Kind::Random, options.layouts, 3 * options.layouts);
    if (!more.empty()) RunTasks(more, LevelChecker::Jobs(more.size()), options.seed, rows, todo);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const std::vector<Gate> gates = Gates(rows);
    bool passed = true;
    for (const Gate& g : gates)
        passed = passed && g.passed;
    // No plot asked for counts as success, so only a failed write affects the exit code.
    const bool plotted = options.plot.empty() || Plot(rows, gates, options.plot);

    if (json) {
        nlohmann::json out = {{"levels", nlohmann::json::array()},
                              {"gates", nlohmann::json::array()},
                              {"passed", passed},
                              {"seconds", std::round(took * 10) / 10}};
        for (const Row& r : rows) {
            // Starts from the form used between processes and adds the shares; the seconds are
            // overwritten with a rounded value, and an empty error is removed.
            nlohmann::json j = ToJson(r);
            j["random_win_share"] = r.randomWinShare();
            j["margin_03"] = r.margin03();
            j["margin_06"] = r.margin06();
            j["sim_seconds"] = std::round(r.simSeconds);
            if (r.error.empty()) j.erase("error");
            out["levels"].push_back(j);
        }
        for (const Gate& g : gates)
            out["gates"].push_back({{"id", g.id},
                                    {"gate", g.name},
                                    {"passed", g.passed},
                                    {"detail", g.detail},
                                    {"failures", g.failures}});
        std::printf("%s\n", out.dump().c_str());
    } else {
        std::printf(
            "| level | random wins | share | margin 0.3 | margin 0.6 | stalls | cup covered | "
            "re-entry covered |\n|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        for (const Row& r : rows) {
            std::printf(
                "| %d | %d / %d | %s | %s | %s | %d | %s | %s |%s%s\n", r.level, r.layoutWins,
                r.layouts, Percent(r.randomWinShare(), 2).c_str(), Percent(r.margin03(), 0).c_str(),
                Percent(r.margin06(), 0).c_str(), r.stalls, Percent(r.cupCovered, 0).c_str(),
                Percent(r.reentryCovered, 0).c_str(), r.error.empty() ? "" : " ", r.error.c_str());
        }
        if (WholeGame(rows)) {
            const std::vector<double> medians = BlockMedians(rows);
            std::printf("\nblock medians:");
            for (size_t b = 0; b < medians.size(); ++b)
                std::printf(" %zu-%zu %s%s", b * 10 + 1, b * 10 + 10,
                            Percent(medians[b], 2).c_str(), b + 1 < medians.size() ? "," : "");
            std::printf("\n");
        }
        std::printf("\n");
        for (const Gate& g : gates)
            std::printf("%s %s%s%s\n", g.passed ? "pass" : "FAIL", g.name.c_str(),
                        g.detail.empty() ? "" : ": ", g.detail.c_str());
        // One line for scripts: every failure as gate:item.
        std::string failures;
        for (const Gate& g : gates)
            for (const std::string& f : g.failures)
                failures += " " + g.id + ":" + f;
        std::printf("\nfailures:%s\n", failures.empty() ? " none" : failures.c_str());
    }
    std::fflush(stdout);
    // Goes to standard error, which leaves standard output to the report and keeps the JSON a
    // single document.
    for (const Row& r : rows)
        for (Vec2 p : r.stallPlaces)
            std::fprintf(stderr, "check-levels: level %d stalls at board (%.2f, %.2f)\n", r.level,
                         p.x, p.y);
    if (!plotted)
        std::fprintf(stderr, "check-levels: could not write %s\n", options.plot.c_str());
    else if (!options.plot.empty())
        std::fprintf(stderr, "check-levels: the plot is in %s\n", options.plot.c_str());
    // Counts the runs that were played, so tasks cut short by an error add less than planned.
    size_t runs = 0;
    for (const Row& r : rows)
        runs += static_cast<size_t>(r.layouts + r.margin03Runs + r.margin06Runs);
    std::fprintf(stderr,
                 "check-levels --difficulty: %zu level%s, %zu runs in %.1f s on %d processes\n",
                 todo.size(), todo.size() == 1 ? "" : "s", runs, took, jobs);
    // Zero needs every gate passed and, where a plot was asked for, the picture written.
    return passed && plotted ? 0 : 1;
}

}  // namespace zv
