// The advert manager against a loopback advert network and probe: a run without the network,
// a rewarded video closed early and one watched to its reward, a banner whose load fails while
// connected, adverts that keep failing (the back-off and Retry-After), and the connectivity
// probe's one answer (an HTTP error status is no connection).
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/app/Engine.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputRouter.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdManager.h"
#include "game/level/hints/Level.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Timer.h"
#include "game/online/Leaderboard.h"

using namespace zv;

namespace {

/// The advert network and the probe on 127.0.0.1, counting what they are asked.
class Network {
  public:
    Network() {
        server_.Get("/probe", [this](const httplib::Request&, httplib::Response& res) {
            ++probes;
            res.set_content("ok", "text/plain");
        });
        server_.Get("/error", [this](const httplib::Request&, httplib::Response& res) {
            ++probes;
            res.status = 500;
        });
        server_.Get("/ads", [this](const httplib::Request&, httplib::Response& res) {
            ++adLoads;
            res.set_content("house", "text/plain");
        });
        // Statuses on demand: /status/500, /status/429?after=20 (with Retry-After: 20),
        // /status/307; the advert network's failures count as loads.
        server_.Get(R"(/status/(\d+))",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        ++(req.has_param("ad") ? adLoads : probes);
                        res.status = std::stoi(req.matches[1]);
                        if (req.has_param("after"))
                            res.set_header("Retry-After", req.get_param_value("after"));
                        if (res.status == 307)
                            res.set_header("Location", "http://127.0.0.1:9/elsewhere");
                    });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Network() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    /// An address on this machine where nothing listens: every request is refused.
    static std::string Refused() {
        // A port the system hands out, closed again without listening.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        const int port = ntohs(a.sin_port);
        close(fd);
        return "http://127.0.0.1:" + std::to_string(port) + "/probe";
    }

    std::atomic<int> probes{0}, adLoads{0};

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

class Ads : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Settings& s = Settings::Get();
        s.Reset();
        s.Set("net.probe_url", net.Url("/probe"));
        s.Set("ads.network_url", net.Url("/ads"));
        s.Set("ads.latency", 0.0);
        s.Set("ads.video_seconds", 1.0);
    }
    void TearDown() override { Settings::Get().Reset(); }

    /// Frames until `done` holds, with a little real time for the loopback answers.
    template <class F>
    // At least `frames` frames, and on a loaded machine as many more as ten seconds allow:
    // the advert network answers over loopback in real time.
    bool RunUntil(F done, int frames = 600) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; i < frames || std::chrono::steady_clock::now() < deadline; ++i) {
            if (done()) return true;
            engine->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) {
            engine->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    /// The game as it runs: the loading scene's managers, then a level after a lost attempt.
    void StartLevel(int n) {
        engine = std::make_unique<Engine>();
        World& w = engine->world();
        ASSERT_TRUE(w.LoadSceneNow("Loading"));
        ASSERT_TRUE(w.LoadSceneNow("Level" + std::to_string(n)));
        gameplay = w.FindWithTag("MainCamera")->GetComponent<Gameplay>();
        level = w.FindObjectOfType<Level>();
        timer = w.FindObjectOfType<Timer>();
        ASSERT_TRUE(gameplay && level && timer);
    }
    GameObject* WatchVideo() { return gameplay->watchVideo.get(); }
    GameObject* VideoScreen() { return engine->world().FindByName("Ad Video"); }
    GameObject* BannerPicture() {
        GameObject* b = engine->world().FindByName("Ad Banner");
        if (!b || b->destroyed()) return nullptr;
        Transform* pic = b->transform().Find("Banner");
        return pic && pic->gameObject()->activeInHierarchy() ? pic->gameObject() : nullptr;
    }
    bool VideoLoaded() {
        return AdManager::instance && AdManager::instance->IsRewardedVideoLoaded();
    }

    /// Loses an attempt and presses the watch-video button once it is offered.
    void BuyHint() {
        gameplay->lose = true;
        ASSERT_TRUE(RunUntil([&] { return WatchVideo()->activeInHierarchy(); }));
        WatchVideo()->GetComponent<Button>()->Click();
        ASSERT_TRUE(RunUntil([&] { return VideoScreen() != nullptr; }));
    }

    Network net;
    std::unique_ptr<Engine> engine;
    Gameplay* gameplay = nullptr;
    Level* level = nullptr;
    Timer* timer = nullptr;
};

TEST_F(Ads, WithoutTheNetworkThereIsNoBannerNoVideoAndNoWatchVideoButton) {
    Settings::Get().Set("net.probe_url", Network::Refused());
    Settings::Get().Set("ads.network_url", "${net.probe_url}");
    StartLevel(9);
    gameplay->lose = true;
    RunFrames(120);
    EXPECT_EQ(BannerPicture(), nullptr);
    EXPECT_FALSE(VideoLoaded());
    EXPECT_FALSE(WatchVideo()->activeInHierarchy());
    // The failed loads ran the probe, which said no: nothing asks again.
    EXPECT_EQ(engine->http().Pending(), 0u);

    // A purchase that gets here anyway shows the no-connection message and gives nothing.
    level->StartRewardVideo();
    GameObject* message = Leaderboard::instance->internetMessage.get();
    ASSERT_TRUE(RunUntil([&] { return message->activeInHierarchy(); }));
    EXPECT_EQ(level->StepsTaken(), 0);
    EXPECT_EQ(VideoScreen(), nullptr);
}

TEST_F(Ads, TheBannerShowsAtTheTopAndTheVideoIsOfferedAfterALoss) {
    StartLevel(9);
    ASSERT_TRUE(RunUntil([&] { return BannerPicture() && VideoLoaded(); }));
    gameplay->lose = true;
    RunFrames(2);
    EXPECT_TRUE(WatchVideo()->activeInHierarchy());
    // A scene change keeps the banner.
    engine->world().LoadSceneNow("Start");
    RunFrames(2);
    EXPECT_NE(BannerPicture(), nullptr);
}

TEST_F(Ads, AVideoClosedBeforeItsRewardGivesOneStepAndLeavesTheClock) {
    StartLevel(9);
    BuyHint();
    EXPECT_EQ(level->StepsTaken(), 1);  // given at the show
    RunFrames(2);
    EXPECT_EQ(engine->world().timeScale(), 0.f);
    const float clock = timer->time;
    const int loadsBefore = net.adLoads;

    // The close button, top right, pressed as the player would: the video lies over the game.
    engine->input().PointerDown({1080 - 95, 1920 - 95});
    engine->input().PointerUp({1080 - 95, 1920 - 95});
    ASSERT_TRUE(RunUntil([&] { return VideoScreen() == nullptr; }));
    EXPECT_EQ(level->StepsTaken(), 1);
    EXPECT_EQ(timer->time, clock);
    EXPECT_EQ(engine->world().timeScale(), 1.f);
    // A new video is asked for and loads.
    EXPECT_TRUE(RunUntil([&] { return VideoLoaded(); }));
    EXPECT_EQ(net.adLoads, loadsBefore + 1);
}

TEST_F(Ads, AVideoWatchedToItsRewardGivesTwoStepsAndThirtySeconds) {
    StartLevel(9);
    BuyHint();
    RunFrames(2);
    const float clock = timer->time;  // frozen while the video shows
    const int loadsBefore = net.adLoads;
    ASSERT_TRUE(RunUntil([&] { return level->StepsTaken() == 2; }, 200));
    EXPECT_FLOAT_EQ(timer->time, clock + 30.f);
    // The end card closes by itself; the game goes on and the next video loads.
    ASSERT_TRUE(RunUntil([&] { return VideoScreen() == nullptr; }, 200));
    EXPECT_EQ(engine->world().timeScale(), 1.f);
    EXPECT_EQ(level->StepsTaken(), 2);
    EXPECT_TRUE(RunUntil([&] { return VideoLoaded(); }));
    EXPECT_EQ(net.adLoads, loadsBefore + 1);
}

TEST_F(Ads, ABannerThatFailsWhileConnectedIsReplacedWithoutALogLine) {
    Settings::Get().Set("ads.failed_loads", 1);
    engine = std::make_unique<Engine>();
    World& w = engine->world();
    Log::Capture log;
    w.CreateObject("Ads")->AddComponent<AdManager>();
    Ref<GameObject> first = w.FindByName("Ad Banner");
    ASSERT_TRUE(first);
    ASSERT_TRUE(RunUntil([&] { return BannerPicture() != nullptr; }));
    EXPECT_FALSE(first);  // the failed banner is gone
    EXPECT_EQ(w.FindObjectsOfType<Canvas>().size(), 1u);
    EXPECT_EQ(net.probes, 2);  // one probe for each advert's failure
    EXPECT_TRUE(RunUntil([&] { return VideoLoaded(); }));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"HandleAdLoaded event received"});
}

/// A caller of the probe, counting its answers.
class Asker : public Behaviour {
  public:
    int answers = 0;
    bool connected = false;
    void Ask() {
        StartRoutine(AdManager::instance->CheckInternetConnection([this](bool c) {
            ++answers;
            connected = c;
        }));
    }
};

TEST_F(Ads, TheProbeAnswersOnceWithWhetherTheRequestWentThrough) {
    const struct {
        std::string url;
        bool connected;
    } cases[] = {
        {net.Url("/probe"), true},
        // An error status is no connection: a failing or throttling server, a portal elsewhere.
        {net.Url("/error"), false},
        {net.Url("/status/429?after=30"), false},
        {net.Url("/status/307"), false},
        {net.Url("/status/204"), true},
        {Network::Refused(), false},
    };
    engine = std::make_unique<Engine>();
    World& w = engine->world();
    w.CreateObject("Ads")->AddComponent<AdManager>();
    RunFrames(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Settings::Get().Set("net.probe_url", c.url);
        auto* asker = w.CreateObject("Asker")->AddComponent<Asker>();
        asker->Ask();
        ASSERT_TRUE(RunUntil([&] { return asker->answers > 0; }));
        RunFrames(30);
        EXPECT_EQ(asker->answers, 1);
        EXPECT_EQ(asker->connected, c.connected);
    }
}

// An advert network that keeps failing while the probe says the machine is online: the loads
// come again at once after the first failure, then further and further apart (2, 4, 8, 16 s),
// each wait with a line; a Retry-After is never undercut.
TEST_F(Ads, FailingAdvertsBackOffAndHonourRetryAfter) {
    const struct {
        const char* name;
        std::string network;
        int maxLoads;  // of both adverts in 40 s
        const char* line;
    } cases[] = {
        // Each advert: at 0, at once, 2 s, 6 s, 14 s and 30 s later.
        {"a server error", net.Url("/status/500?ad=1"), 12,
         "the banner failed to load 4 times in a row, next try in 8 s"},
        // Each advert: at 0, then every 25 s as asked, whatever the doubling says.
        {"throttled", net.Url("/status/429?ad=1&after=25"), 4,
         "the banner failed to load 1 time, next try in 25 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::Get().Set("ads.network_url", c.network);
        engine = std::make_unique<Engine>();
        Log::Capture log;
        net.adLoads = 0;
        engine->world().CreateObject("Ads")->AddComponent<AdManager>();
        // 40 s of the game's frames, with a moment of real time for each loopback answer.
        for (int frame = 0; frame < 40 * 60; ++frame) {
            engine->Frame();
            if (engine->http().Pending() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_LE(net.adLoads, c.maxLoads);
        EXPECT_GE(net.adLoads, c.maxLoads - 2);
        EXPECT_TRUE(log.Contains(c.line)) << testing::PrintToString(log.Lines());
        EXPECT_EQ(BannerPicture(), nullptr);
        EXPECT_FALSE(VideoLoaded());
        engine.reset();
    }
    // The waits themselves: doubling from the second failure, capped, never under Retry-After
    // (itself capped, so that a huge one cannot stop adverts for good or overflow).
    EXPECT_EQ(AdManager::RetryDelay(1, 0), 0);
    EXPECT_EQ(AdManager::RetryDelay(2, 0), 2);
    EXPECT_EQ(AdManager::RetryDelay(5, 0), 16);
    EXPECT_EQ(AdManager::RetryDelay(40, 0), AdManager::kMaxRetryDelay);
    EXPECT_EQ(AdManager::RetryDelay(1, 25), 25);
    EXPECT_EQ(AdManager::RetryDelay(1, 1e30), 1800);
}

TEST_F(Ads, TheProbeNeverAnswersWhenItsCallerIsGoneFirst) {
    engine = std::make_unique<Engine>();
    World& w = engine->world();
    w.CreateObject("Ads")->AddComponent<AdManager>();
    RunFrames(20);
    int answers = 0;
    GameObject* o = w.CreateObject("Asker");
    auto* asker = o->AddComponent<Asker>();
    asker->StartRoutine(
        AdManager::instance->CheckInternetConnection([&answers](bool) { ++answers; }));
    // A caller that stays asks at the same moment, and is answered.
    auto* stays = w.CreateObject("Stays")->AddComponent<Asker>();
    stays->Ask();
    w.Destroy(o);
    ASSERT_TRUE(RunUntil([&] { return stays->answers > 0; }));
    RunFrames(30);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(stays->answers, 1);
    EXPECT_EQ(engine->http().Pending(), 0u);  // its request went with it
}

}  // namespace
