// Attempts recorded on the real level scenes and played back: a level played through real
// presses (the bumper button, bumpers dragged by the finger, the board scrolled, a pause, Go)
// replays to the same end and the same final ball position, bit for bit; a won record of each
// boost kind, and one with hint steps paid for by an advert, do too; Watch on the result and
// lost panels plays the run again in the level, where the player's touches change nothing and
// nothing is saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "engine/app/Settings.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdManager.h"
#include "game/base/Constants.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/level/boosts/Boost.h"
#include "game/level/replay/ReplayPlayer.h"
#include "game/level/replay/ReplayRecorder.h"
#include "game/level/replay/ReplayStore.h"
#include "game/level/replay/Replays.h"
#include "support/LevelPlayFixture.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;
using Step = ReplayRecord::Step;

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// Counts the events that would score, sign in or offer a gift.
class EventCounter : public Behaviour {
  public:
    int heard = 0;
    void Awake() override {
        GameEvent<events::BestTimeSet>::Listen(this, [this](const auto&) { ++heard; });
        GameEvent<events::StarsScored>::Listen(this, [this](const auto&) { ++heard; });
        GameEvent<events::GiftOffered>::Listen(this, [this](const auto&) { ++heard; });
    }
};

class ReplayPlay : public LevelPlayFixture {
  protected:
    void SetUp() override {
        LevelPlayFixture::SetUp();
        folder_ = fs::temp_directory_path() / ("zv-replay-play-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ReplayStore::SetFolder((folder_ / "replays").string());
    }
    void TearDown() override {
        ReplayStore::SetFolder("");
        fs::remove_all(folder_);
        LevelPlayFixture::TearDown();
    }

    ReplayRecorder* Recorder() const { return world.FindObjectOfType<ReplayRecorder>(); }
    ReplayPlayer* Player() const { return world.FindObjectOfType<ReplayPlayer>(); }

    std::vector<GameObject*> Bumpers() const {
        std::vector<GameObject*> out;
        for (GameObject* b : world.FindGameObjectsWithTag(Constants::BUMPER_TAG))
            if (!b->destroyed()) out.push_back(b);
        return out;
    }

    void WaitForControls() {
        ASSERT_TRUE(RunUntil([&] { return !gameplay->starting; }, 600));
    }

    /// A bumper from the bumper button, taken by the finger at its rim (wherever the press
    /// reaches it and no button) and dragged along a curve to `target`.
    void PlaceByHand(Vec2 target) {
        const size_t before = Bumpers().size();
        Tap(bumperButton);
        ASSERT_EQ(Bumpers().size(), before + 1) << "the bumper button made a bumper";
        GameObject* bumper = Bumpers().back();
        const Vec2 at = bumper->transform().position().xy();
        Vec2 grip{};
        bool held = false;
        for (int k = 0; k < 16 && !held; ++k) {
            const float a = k * 3.14159265f / 8;
            grip = at + Vec2{std::cos(a), std::sin(a)} * 0.4f;
            Press(grip);
            world.Frame();
            held = input.pressedObject() == bumper;
            if (!held) {
                Release(grip);
                world.Frame();
            }
        }
        ASSERT_TRUE(held) << "no press reached the new bumper";
        const Vec2 end = target + (grip - at);
        constexpr int kMoves = 24;
        for (int i = 1; i <= kMoves; ++i) {
            const float t = static_cast<float>(i) / kMoves;
            Vec2 p = grip + (end - grip) * t;
            p.x += std::sin(t * 3.14159265f) * 0.6f;  // a finger does not move straight
            Move(p);
            world.Frame();
        }
        Release(end);
        world.Frame();
    }

    /// Drags the board by `dy` world units with a finger on open board, then waits for its
    /// glide to end.
    void ScrollBoard(float dy) {
        // Between the top bar and the buttons at the bottom, where nothing is hit by the press.
        PhysicsWorld* physics = world.Service<PhysicsWorld>();
        Vec2 from{4.8f, 0};
        for (float k = 0; k < 3; k += 0.25f) {
            from.y = (dy > 0 ? -4.f : 4.f) + (dy > 0 ? -k : k);
            if (physics->OverlapPoint(from).empty()) break;
        }
        Press(from);
        world.Frame();
        constexpr int kMoves = 20;
        for (int i = 1; i <= kMoves; ++i) {
            Move(from + Vec2{0, dy * i / kMoves});
            world.Frame();
        }
        Release(from + Vec2{0, dy});
        world.Frame();
        ASSERT_TRUE(RunUntil([&] {
            return !scrollRect->dragging() && scrollRect->velocity().x == 0 &&
                   scrollRect->velocity().y == 0;
        }));
        world.Frames(30);  // the elastic return
    }

    void Pause(int frames) {
        Tap(Named("Pause Button"));
        world.Frames(frames);
        Tap(Named("Continue"));
    }

    struct Ended {
        bool won = false;
        Vec2 ballAt{};
    };
    /// Frames until the attempt ends; the ball (or bowling ball) where it was then.
    Ended PlayOut(int limit = 3600) {
        Ended e;
        Vec2 last{};
        for (int i = 0; i < limit; ++i) {
            world.Frame();
            GameObject* b = Ball() ? Ball() : world.FindWithTag(Constants::BOWLING_BALL_TAG);
            if (b) last = b->transform().position().xy();
            if (win->fireworcksActive || gameplay->lose) break;
        }
        e.won = win->fireworcksActive;
        e.ballAt = last;
        return e;
    }

    /// The solution's bumper `i` of `d`, with the board where it is now.
    Vec2 SolutionAt(const LevelData& d, size_t i) const {
        const LevelData::SolutionBumper& s = d.solution[i];
        return {s.x, s.boardRelative ? board->transform().position().y + s.y : s.y};
    }

    /// Plays the record back in this engine (the level loads again) and checks it ends as
    /// recorded; the record goes through its file form first.
    Replays::Checked ReplayFromText(const ReplayRecord& r) {
        std::string error;
        std::optional<ReplayRecord> back = ReplayRecord::Parse(r.ToJson(), "test", &error);
        EXPECT_TRUE(back) << error;
        if (!back) return {};
        const Replays::Checked c = Replays::Check(world, *back);
        EXPECT_TRUE(c.matches) << c.verdict;
        EXPECT_NE(c.verdict.find(", as recorded"), std::string::npos) << c.verdict;
        return c;
    }

    static int Count(const ReplayRecord& r, Step s) {
        int n = 0;
        for (const ReplayRecord::Action& a : r.actions)
            n += a.step == s;
        return n;
    }

    fs::path folder_;
};

// ---------------------------------------------------------------- real presses

class ByHand : public ReplayPlay, public ::testing::WithParamInterface<int> {};

TEST_P(ByHand, APlayedLevelReplaysToTheSameEndAndBallPosition) {
    const int n = GetParam();
    std::optional<LevelData> d = LevelFile::Load(LevelFile::PathFor(n));
    ASSERT_TRUE(d);
    BuildShipped(n);
    WaitForControls();
    Pause(40);
    bool lower = false;
    for (size_t i = 0; i < d->solution.size(); ++i) {
        // A bumper of the lowest screen is placed with that screen in view.
        if (d->screens == 2 && d->solution[i].boardRelative && d->solution[i].y < 20 && !lower) {
            ScrollBoard(10);
            ScrollBoard(10);
            lower = true;
        }
        PlaceByHand(SolutionAt(*d, i));
    }
    if (lower) ScrollBoard(-10);  // and back up a little before Go
    Tap(goButton);
    const Ended live = PlayOut();

    ReplayRecorder* recorder = Recorder();
    ASSERT_TRUE(recorder && recorder->last());
    const ReplayRecord record = *recorder->last();
    EXPECT_EQ(record.outcome.won, live.won);
    EXPECT_TRUE(SameBits(record.outcome.at.x, live.ballAt.x));
    EXPECT_TRUE(SameBits(record.outcome.at.y, live.ballAt.y));
    EXPECT_EQ(Count(record, Step::Place), static_cast<int>(d->solution.size()));
    EXPECT_EQ(Count(record, Step::Press), static_cast<int>(d->solution.size()));
    EXPECT_GE(Count(record, Step::Drag), 24 * static_cast<int>(d->solution.size()));
    EXPECT_EQ(Count(record, Step::TimeScale), 2) << "the pause and the way back";
    if (lower) {
        EXPECT_EQ(Count(record, Step::ScrollBegin), 3);
    }
    EXPECT_EQ(Count(record, Step::Go), 1);

    const Replays::Checked c = ReplayFromText(record);
    ASSERT_TRUE(c.result);
    EXPECT_EQ(c.result->won, live.won);
    EXPECT_TRUE(SameBits(c.result->at.x, live.ballAt.x)) << c.result->at.x << " " << live.ballAt.x;
    EXPECT_TRUE(SameBits(c.result->at.y, live.ballAt.y)) << c.result->at.y << " " << live.ballAt.y;

    // Watched with the advert banner shown, which would draw the board smaller and lower than
    // when it was played, and so put the same touches elsewhere: the replay keeps the game
    // drawn as it was, and the run is the same.
    Settings::Get().Set("ads.latency", 0.0);
    Settings::Get().Set("ads.fill_rate", 1.0);
    GameObject* ads = world.CreateObject("Ads");
    world.KeepAcrossScenes(ads);
    AdManager* manager = ads->AddComponent<AdManager>();
    ASSERT_TRUE(RunUntil([&] { return manager->bannerShown(); }, 600)) << "no banner showed";
    const Replays::Checked banner = Replays::Check(world, record);
    EXPECT_TRUE(banner.matches) << banner.verdict;
    Settings::Get().Reset();
}

/// The first one-screen level a player plays and the first two-screen level whose solution reaches
/// its lowest screen: a board that scrolls.
std::vector<int> HandLevels() {
    std::vector<int> out;
    int one = 0, two = 0;
    for (int n : LevelFile::Available()) {
        std::optional<LevelData> d = LevelFile::Load(LevelFile::PathFor(n));
        // The first level plays itself.
        if (n == 1 || !d || d->solution.empty()) continue;
        bool lowest = false;
        for (const LevelData::SolutionBumper& s : d->solution)
            lowest = lowest || (s.boardRelative && s.y < 20);
        if (d->screens == 1 && !one) one = n;
        if (d->screens == 2 && lowest && !two) two = n;
    }
    for (int n : {one, two})
        if (n) out.push_back(n);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, ByHand, ::testing::ValuesIn(HandLevels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// ---------------------------------------------------------------- boosts and hints

/// Where and when a boost is pressed.
struct BoostPlay {
    const char* button;  // the drawer's button
    bool afterGo;        // pressed with the ball in flight
};

class Boosted : public ReplayPlay, public ::testing::WithParamInterface<BoostPlay> {
  protected:
    /// Level `n` with its solution's bumpers, the boost pressed from its drawer.
    Ended Play(int n) {
        GamePrefs::SetInt(Constants::GLASS_BOOST_COUNT, 1);
        GamePrefs::SetInt(Constants::BOWLING_BALL_BOOST_COUNT, 1);
        GamePrefs::SetInt(Constants::BOMB_BOOST_COUNT, 1);
        BuildShipped(n);
        WaitForControls();
        std::optional<LevelData> d = LevelFile::Load(LevelFile::PathFor(n));
        for (size_t i = 0; d && i < d->solution.size(); ++i) {
            const Vec2 at = SolutionAt(*d, i);
            gameplay->SpawnBumper({at.x, at.y, 0});
        }
        world.Frame();
        if (GetParam().afterGo) {
            Tap(goButton);
            RunUntil([&] { return Ball() != nullptr; });
            world.Frames(20);
        }
        Tap(boostButton);
        world.Frames(30);  // the drawer slides out
        Tap(Named(GetParam().button));
        if (!GetParam().afterGo && std::string(GetParam().button) == "Big Win") {
            Tap(Named("Close"));  // the drawer, which covers Go
            world.Frames(30);
            Tap(goButton);
        }
        return PlayOut();
    }
};

TEST_P(Boosted, AWonRecordReplaysTheSame) {
    // The first level this boost wins, as the levels stand.
    for (int n : LevelFile::Available()) {
        if (n == 1) continue;
        const Ended live = Play(n);
        if (!live.won) continue;
        const ReplayRecord record = *Recorder()->last();
        EXPECT_TRUE(record.outcome.won);
        ASSERT_EQ(Count(record, Step::Boost), 1);
        ASSERT_GE(Count(record, Step::Drawer), 1);
        const Replays::Checked c = ReplayFromText(record);
        ASSERT_TRUE(c.result);
        EXPECT_TRUE(c.result->won);
        EXPECT_TRUE(SameBits(c.result->at.x, live.ballAt.x) || record.outcome.by == "bomb");
        return;
    }
    FAIL() << "no level is won with the " << GetParam().button;
}

INSTANTIATE_TEST_SUITE_P(Kinds, Boosted,
                         ::testing::Values(BoostPlay{"Big Win", false},
                                           BoostPlay{"Bowling Ball", false},
                                           BoostPlay{"Bombs", true}),
                         [](const ::testing::TestParamInfo<BoostPlay>& info) {
                             std::string name = info.param.button;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

TEST_F(ReplayPlay, HintStepsAnAdvertPaysForReplayAtTheirFrames) {
    // A loss without bumpers; then a watched advert, whose two steps arrive in the frame's
    // routines and among the updates, and costs 30 seconds; then the next attempt.
    const int n = LevelFile::Available().at(1);
    BuildShipped(n);
    WaitForControls();
    Tap(goButton);
    ASSERT_FALSE(PlayOut().won);
    world.Frames(30);
    int sent = 0;
    const int hook = world.AddHook(Phase::Animation, [&] {
        if (sent == 0) GameEvent<events::RewardedVideoShowing>::Send({});
        if (sent == 40) GameEvent<events::RewardedVideoRewarded>::Send({});
        ++sent;
    });
    world.Frames(60);
    world.RemoveHook(hook);
    const float clock = timer->time;
    Tap(replayButton);
    Tap(goButton);
    const Ended live = PlayOut();
    const ReplayRecord record = *Recorder()->last();
    EXPECT_EQ(record.outcome.attempt, 2);
    EXPECT_EQ(Count(record, Step::Hint), 2);
    EXPECT_EQ(Count(record, Step::Clock), 1);
    EXPECT_EQ(Count(record, Step::Retry), 1);
    for (const ReplayRecord::Action& a : record.actions)
        if (a.step == Step::Hint || a.step == Step::Clock) {
            EXPECT_TRUE(a.late);
        }
    EXPECT_GE(clock, 30.f);
    const Replays::Checked c = ReplayFromText(record);
    ASSERT_TRUE(c.result);
    EXPECT_EQ(c.result->won, live.won);
    EXPECT_EQ(c.result->time, record.outcome.time);
}

// ---------------------------------------------------------------- watching in the level

/// The text of every file under `dir`, by path: what is saved on disk.
std::map<std::string, std::string> Files(const fs::path& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    return out;
}

/// The box a shown UI object covers on the screen: its rect, or for a label the part its
/// letters take (about 0.62 of the size per letter, centred as it is laid out).
struct Box {
    float x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
std::optional<Box> Covered(GameObject* o) {
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt || !(o->GetComponent<Image>() || o->GetComponent<Text>())) return std::nullopt;
    const auto c = rt->WorldCorners();
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (Vec2 p : c) {
        b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
        b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
    }
    if (Text* t = o->GetComponent<Text>(); t && !o->GetComponent<Image>()) {
        const float w = std::min(
            b.x1 - b.x0, t->text.size() * t->appliedFontSize() * 0.62f / Constants::CANVAS_UNIT);
        const float mid = (b.x0 + b.x1) / 2;
        b.x0 = mid - w / 2, b.x1 = mid + w / 2;
    }
    return b;
}

class Watching : public ReplayPlay {
  protected:
    void SetUp() override {
        ReplayPlay::SetUp();
        ASSERT_TRUE(prefs.Open((folder_ / "prefs.db").string()));
        counter = world.CreateObject("Events")->AddComponent<EventCounter>();
        world.KeepAcrossScenes(counter->gameObject());
    }

    /// The panel's watch button, once it shows; it covers nothing else the panels show.
    GameObject* WatchButton() {
        GameObject* watch = nullptr;
        EXPECT_TRUE(RunUntil(
            [&] {
                watch = Named("Watch");
                return watch && watch->activeInHierarchy();
            },
            900))
            << "the watch button did not show";
        if (!watch || !watch->activeInHierarchy()) return nullptr;
        const Box mine = *Covered(watch);
        for (GameObject* root : {portrait, starsObj, replayButton, menuButton, watchVideo}) {
            std::vector<Transform*> todo{&root->transform()};
            while (!todo.empty()) {
                Transform* t = todo.back();
                todo.pop_back();
                GameObject* o = t->gameObject();
                if (!o->activeInHierarchy() || o == watch || t->IsChildOf(&watch->transform()))
                    continue;
                for (Transform* c : t->children())
                    todo.push_back(c);
                if (o == portrait || o == starsObj) continue;  // the panel itself
                if (std::optional<Box> b = Covered(o)) {
                    EXPECT_FALSE(mine.Overlaps(*b)) << "the watch button covers " << o->name();
                }
            }
        }
        return watch;
    }

    /// Presses Watch and plays the replay to its end, pressing the level's own controls and
    /// dragging the board meanwhile. Returns the player.
    ReplayPlayer* WatchToTheEnd(GameObject* watch) {
        prefs.CommitFrame();
        const std::map<std::string, std::string> saved = Files(folder_);
        Tap(watch);
        // Leaving the level tells the account its stars, as every way out does; then nothing.
        const int heard = counter->heard;
        EXPECT_TRUE(RunUntil([&] { return Player() != nullptr; }, 200)) << "no replay began";
        ReplayPlayer* player = Player();
        if (!player) return nullptr;
        EXPECT_NE(Named("Replay Cover"), nullptr);
        Ref<ReplayPlayer> p = player;
        int touches = 0;
        while (p && !p->over() && touches < 4000) {
            // The player's touches: on Go, on the bumper button, a drag over the board.
            ++touches;
            if (touches % 97 == 0) {
                Find();
                Tap(gameplay->goButton.get());
                Tap(gameplay->bumperButton.get());
                Press({1, 1});
                world.Frame();
                Move({1, 4});
                world.Frame();
                Release({1, 4});
            }
            world.Frame();
        }
        EXPECT_TRUE(p && p->over());
        prefs.CommitFrame();
        EXPECT_EQ(Files(folder_), saved) << "watching saved something";
        EXPECT_EQ(counter->heard, heard) << "watching scored, signed in or offered a gift";
        return p.get();
    }

    void Find() { gameplay = world.FindObjectOfType<Gameplay>(); }

    EventCounter* counter = nullptr;
};

TEST_F(Watching, WatchOnTheResultPanelPlaysTheSameRunAndSavesNothing) {
    const int n = HandLevels().at(0);
    std::optional<LevelData> d = LevelFile::Load(LevelFile::PathFor(n));
    GamePrefs::SetInt("Level" + std::to_string(n) + "Time", 999999);
    BuildShipped(n);
    WaitForControls();
    for (size_t i = 0; i < d->solution.size(); ++i)
        PlaceByHand(SolutionAt(*d, i));
    Tap(goButton);
    const Ended live = PlayOut();
    ASSERT_TRUE(live.won) << "the solution placed by hand won";
    EXPECT_TRUE(fs::exists(ReplayStore::BestPath(n))) << "the win is the level's best run";
    EXPECT_EQ(ReplayStore::Recent().size(), 1u);
    GameObject* watch = WatchButton();
    ASSERT_NE(watch, nullptr);
    const ReplayRecord recorded = *Recorder()->last();

    ReplayPlayer* player = WatchToTheEnd(watch);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->Matches()) << player->Verdict();
    EXPECT_EQ(player->divergence(), "");
    EXPECT_TRUE(SameBits(player->result()->at.x, recorded.outcome.at.x));
    EXPECT_TRUE(SameBits(player->result()->at.y, recorded.outcome.at.y));
    EXPECT_EQ(ReplayStore::Recent().size(), 1u) << "a replay is no attempt";
    EXPECT_EQ(GamePrefs::GetInt("Level" + std::to_string(n) + "Time"), recorded.outcome.time);
    EXPECT_NE(Named("Replay Again"), nullptr);
    EXPECT_TRUE(Named("Replay Again")->activeInHierarchy()) << "watch again, once over";
}

TEST_F(Watching, WatchOnTheLostPanelPlaysTheSameRunAndSavesNothing) {
    const int n = HandLevels().at(0);
    BuildShipped(n);
    WaitForControls();
    PlaceByHand({0, 0});
    Tap(goButton);
    ASSERT_FALSE(PlayOut().won);
    GameObject* watch = WatchButton();
    ASSERT_NE(watch, nullptr);
    ReplayPlayer* player = WatchToTheEnd(watch);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->record.outcome.won);
    EXPECT_TRUE(player->Matches()) << player->Verdict();
}

}  // namespace
}  // namespace zv::test
