// A routine that waits for an HTTP answer, and one whose owner is gone before it comes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "engine/core/World.h"
#include "engine/net/HttpClient.h"

using namespace zv;

namespace {

int g_answers = 0;

class Prober : public Behaviour {
  public:
    std::string url;
    int answers = 0;
    bool connected = false;
    Routine Probe() {
        auto request = HttpClient::Current()->Get(url);
        co_await request;
        ++answers;
        ++g_answers;
        connected = request->ok() && request->status() == 204;
    }
};

class RoutineHttp : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.Get("/ping",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        server_.set_keep_alive_max_count(1);  // no idle connection holds up stop()
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        w_.AddHook(Phase::Network, [this] { client_.Step(); });
    }
    void TearDown() override {
        server_.stop();
        thread_.join();
    }
    // Frames until `done` holds, with a little real time for the loopback answer.
    template <class F>
    void RunUntil(F done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            w_.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ping"; }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    World w_;
    HttpClient client_;
};

TEST_F(RoutineHttp, ResumesOnceWithTheAnswer) {
    Prober* p = GameObject::Create("menu")->AddComponent<Prober>();
    p->url = Url();
    p->StartRoutine(p->Probe());
    RunUntil([&] { return p->answers > 0; });
    w_.Frames(10);
    EXPECT_EQ(p->answers, 1);
    EXPECT_TRUE(p->connected);
}

TEST_F(RoutineHttp, NeverResumesWhenItsOwnerWasDestroyedFirst) {
    GameObject* menu = GameObject::Create("menu");
    Prober* p = menu->AddComponent<Prober>();
    p->url = Url();
    g_answers = 0;
    p->StartRoutine(p->Probe());
    w_.Destroy(menu);
    w_.Frame();
    EXPECT_EQ(w_.routineCount(), 0u);
    // Keep stepping so the request finishes on the wire; nothing may call into the dead owner.
    for (int i = 0; i < 50; ++i) {
        w_.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(g_answers, 0);
}

}  // namespace
