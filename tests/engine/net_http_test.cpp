/*
 * Runs HttpClient against servers on loopback: a cpp-httplib one with known routes for answers,
 * and a raw socket one for failures. The servers work in their own threads, while the client is
 * moved on by Step calls from the test thread. StepUntil, StepFor and WaitFor repeat those calls
 * and give up at a deadline, so a request that hangs fails its test. Callbacks are counted in
 * plain ints because they run inside Step.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

namespace zv {
namespace {

using namespace std::chrono_literals;

/// Polls `done` once per millisecond until it holds or `seconds` pass.
bool WaitFor(const std::function<bool()>& done, double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tried before the clock, so it runs at least once, and one that comes true
    // during the last sleep still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

/// Steps the client once per millisecond until `done` holds or `seconds` pass.
bool StepUntil(HttpClient& client, const std::function<bool()>& done, double seconds = 5) {
    return WaitFor(
        [&] {
            // Stepping comes before the check, so the client is stepped at least once even if
            // `done` already holds.
            client.Step();
            return done();
        },
        seconds);
}

void StepFor(HttpClient& client, double seconds) {
    // The condition never holds, so this runs for the full time; tests use it to show that nothing
    // more arrives.
    StepUntil(
        client, [] { return false; }, seconds);
}

/// A plain TCP listener on loopback that speaks no HTTP: it answers garbage, holds connections
/// open without a word, or (Refuse) is bound but never listens, so connecting is refused.
class RawServer {
  public:
    enum Mode { Garbage, Silent, Refuse };

    explicit RawServer(Mode mode) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the address leaves port 0, which makes bind pick a free port; getsockname then
        // reads back which one, and Url needs it.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The bound port stays taken for the server's lifetime, so no other listener can turn up
        // there. No thread is started, which is why the destructor asks joinable().
        if (mode == Refuse) return;
        ::listen(fd_, 8);
        thread_ = std::thread([this, mode] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                // The 10 ms limit lets the loop see stop_ soon. A plain blocking accept could wait
                // for ever, and the join in the destructor with it.
                if (::poll(&p, 1, 10) <= 0) continue;
                int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) continue;
                if (mode == Garbage) {
                    static const char kJunk[] = "\x01\x02 this is not HTTP \xff\r\n\r\n";
                    [[maybe_unused]] auto n = ::write(c, kJunk, sizeof kJunk - 1);
                    ::close(c);
                } else {
                    // Kept open on purpose: closing it would end the request at once, where the
                    // tests need one that waits for an answer.
                    held_.push_back(c);
                }
            }
        });
    }
    ~RawServer() {
        // The thread is joined before any descriptor is closed, so it never polls a closed fd_ and
        // held_ needs no lock.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int c : held_)
            ::close(c);
        ::close(fd_);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<int> held_;
};

/// A cpp-httplib server on a free loopback port, listening in its own thread until destroyed.
class LoopbackHttp {
  public:
    httplib::Server routes;

    void Start() {
        // Binding happens here and not in the thread, so port_ is set before Start returns and Url
        // can be used right after it.
        port_ = routes.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { routes.listen_after_bind(); });
        // Waiting until the server runs keeps a very short test from calling stop() before there
        // is a running server to stop.
        while (!routes.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~LoopbackHttp() {
        // stop() makes listen_after_bind return; without it the join would never end.
        routes.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    int port_ = 0;
    std::thread thread_;
};

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Loopback must never go through a proxy someone configured for this shell.
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);

        // Sends X-Token back as the body, so a test can tell that its header arrived.
        http_.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Reply", "pong");
            res.set_content(req.get_header_value("X-Token"), "text/plain");
        });
        // Answers with method, content type and body in one string, so a single comparison covers
        // all three; an absent header leaves its field empty, as in GET||.
        auto method = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(
                req.method + "|" + req.get_header_value("Content-Type") + "|" + req.body,
                "text/plain");
        };
        http_.Get("/method", method);
        http_.Post("/method", method);
        http_.Put("/method", method);
        http_.Delete("/method", method);
        http_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("s" + std::string(req.matches[1]), "text/plain");
        });
        http_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // set_content announces the length, 5000, before the body, while /big-chunked sends
            // the same amount without saying how much is coming. The limit test needs both.
            res.set_content(std::string(5000, 'b'), "text/plain");
        });
        http_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 // `offset` counts the bytes sent so far: ten chunks
                                                 // of 500 bring it to 5000, and the eleventh call
                                                 // ends the body.
                                                 if (offset >= 5000) {
                                                     sink.done();
                                                 } else {
                                                     std::string chunk(500, 'c');
                                                     sink.write(chunk.data(), chunk.size());
                                                 }
                                                 return true;
                                             });
        });
        http_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/status/201");
        });
        http_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(500ms);
            res.set_content("late", "text/plain");
        });

        http_.set_tcp_nodelay(true);  // answers in one go, not after a delayed ACK
        server_.Start();
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }
    bool Finish(const std::shared_ptr<HttpRequest>& r) {
        return StepUntil(client_, [&] { return r->done(); });
    }

    LoopbackHttp server_;
    // Bound to a member of server_, so server_ has to be declared first.
    httplib::Server& http_ = server_.routes;
    HttpClient client_;  // destroyed first: its idle keep-alive connections would hold the server
};

TEST_F(HttpClientTest, GetSendsHeadersAndReadsResponseHeadersByAnyCase) {
    auto r = client_.Get(Url("/echo"), {{"X-Token", "abc 123"}});
    EXPECT_FALSE(r->done());
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(r->ok());
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->body(), "abc 123");
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->header("X-Reply"), "pong");
    EXPECT_EQ(r->header("x-reply"), "pong");
    EXPECT_EQ(r->header("CONTENT-TYPE"), "text/plain");
    // An absent header reads as an empty string, not as an error.
    EXPECT_EQ(r->header("X-Absent"), "");
    EXPECT_EQ(client_.Pending(), 0u);
}

TEST_F(HttpClientTest, EachMethodArrivesWithItsBodyAndContentType) {
    const std::string large(200 * 1024, 'x');  // big enough that curl would ask to continue
    struct Case {
        HttpMethod method;
        std::string body, contentType, expected;
    };
    const Case cases[] = {
        {HttpMethod::Get, "", "", "GET||"},
        {HttpMethod::Post, R"({"a":1})", "application/json", R"(POST|application/json|{"a":1})"},
        {HttpMethod::Post, large, "text/plain", "POST|text/plain|" + large},
        {HttpMethod::Put, "k=v", "text/plain", "PUT|text/plain|k=v"},
        {HttpMethod::Delete, "", "", "DELETE||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.substr(0, 40));
        HttpRequestOptions o;
        o.method = c.method;
        o.url = Url("/method");
        o.body = c.body;
        // GET and DELETE are given no Content-Type here, and their expected strings also prove
        // that the client adds none.
        if (!c.contentType.empty()) o.headers = {{"Content-Type", c.contentType}};
        auto r = client_.Send(o);
        ASSERT_TRUE(Finish(r));
        EXPECT_TRUE(r->ok()) << r->error();
        EXPECT_EQ(r->status(), 200);
        EXPECT_EQ(r->body(), c.expected);
    }

    auto post = client_.Post(Url("/method"), "name=zv", {{"Content-Type", "text/x-test"}});
    ASSERT_TRUE(Finish(post));
    EXPECT_EQ(post->body(), "POST|text/x-test|name=zv");
}

TEST_F(HttpClientTest, HttpErrorStatusesAreAnswersNotTransportErrors) {
    for (int code : {200, 201, 404, 500, 503}) {
        SCOPED_TRACE(code);
        auto r = client_.Get(Url("/status/" + std::to_string(code)));
        ASSERT_TRUE(Finish(r));
        // ok() says that an answer came, not that the server agreed: with a 500 it is still true
        // and error() is empty, so callers have to look at status() too.
        EXPECT_TRUE(r->ok());
        EXPECT_EQ(r->status(), code);
        EXPECT_EQ(r->body(), "s" + std::to_string(code));
        EXPECT_EQ(r->error(), "");
    }
}

TEST_F(HttpClientTest, TransportFailuresFinishOnceWithAnErrorAndLogNoSecrets) {
    RawServer garbage(RawServer::Garbage);
    RawServer silent(RawServer::Silent);
    RawServer refused(RawServer::Refuse);
    struct Case {
        const char* name;
        std::string url;
        double requestTimeout;  // 0: the client's default, set short below
        bool timesOut;
    };
    const Case cases[] = {
        {"garbage", garbage.Url("/x?token=secret"), 0, false},
        {"silent, own timeout", silent.Url("/x?token=secret"), 0.3, true},
        {"silent, client default", silent.Url("/x?token=secret"), 0, true},
        {"refused", "http://user:hunter2@" + refused.Url("/x?token=secret").substr(7), 0, false},
        {"not http", "ftp://127.0.0.1:1/x?token=secret", 0, false},
        {"no host", "http://", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient client;
        // A case with its own 0.3 s timeout gets a default of 15 s. StepUntil gives up after 5 s,
        // so that case can pass only if the request's own value is used.
        client.SetDefaultTimeouts(5, c.requestTimeout > 0 ? 15 : 0.3);
        Log::Capture log;
        int calls = 0;
        HttpRequestOptions o;
        o.url = c.url;
        o.totalTimeout = c.requestTimeout;
        auto r = client.Send(o, [&](const HttpRequest&) { ++calls; });
        ASSERT_TRUE(StepUntil(client, [&] { return r->done(); }));
        // Keeps stepping a little after the end, so a second callback would show in `calls`.
        StepFor(client, 0.05);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(r->ok());
        EXPECT_EQ(r->status(), 0);
        EXPECT_EQ(r->body(), "");
        EXPECT_FALSE(r->error().empty());
        EXPECT_EQ(r->error() == "timeout", c.timesOut) << r->error();
        // The error text itself goes into the log, so it must not quote the query or the login
        // either.
        EXPECT_TRUE(log.Contains("failed: " + r->error()));
        EXPECT_FALSE(log.Contains("secret"));
        EXPECT_FALSE(log.Contains("hunter2"));
    }
}

TEST_F(HttpClientTest, OwnTimeoutOverridesAShorterDefault) {
    client_.SetDefaultTimeouts(5, 0.2);
    // /slow answers after 0.5 s, so the default of 0.2 s ends this one, while the other request
    // waits up to its own 5 s.
    auto cut = client_.Get(Url("/slow"));
    HttpRequestOptions o;
    o.url = Url("/slow");
    o.totalTimeout = 5;
    auto patient = client_.Send(o);
    ASSERT_TRUE(StepUntil(client_, [&] { return cut->done() && patient->done(); }));
    EXPECT_EQ(cut->error(), "timeout");
    EXPECT_TRUE(patient->ok()) << patient->error();
    EXPECT_EQ(patient->body(), "late");
}

TEST_F(HttpClientTest, BodiesOverTheLimitFailInsteadOfGrowing) {
    struct Case {
        const char* path;
        size_t limit;
        bool ok;
    };
    const Case cases[] = {
        {"/big", 5000, true},
        {"/big", 4999, false},  // refused from the announced length
        {"/big-chunked", 5000, true},
        {"/big-chunked", 4999, false},  // refused while arriving
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.limit));
        // The limit is inclusive: 5000 bytes pass a limit of 5000 and fail one of 4999.
        client_.SetMaxBodyBytes(c.limit);
        auto r = client_.Get(Url(c.path));
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r->ok(), c.ok) << r->error();
        // A body over the limit is dropped as a whole; bytes that arrived before the refusal are
        // not kept.
        EXPECT_EQ(r->body().size(), c.ok ? 5000u : 0u);
        if (!c.ok) {
            EXPECT_NE(r->error().find("larger than 4999 bytes"), std::string::npos);
        }
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyWhenAsked) {
    // Without followRedirects the 302 itself is the answer, with its Location for the caller to
    // act on.
    auto stay = client_.Get(Url("/redirect"));
    HttpRequestOptions o;
    o.url = Url("/redirect");
    o.followRedirects = true;
    auto follow = client_.Send(o);
    ASSERT_TRUE(StepUntil(client_, [&] { return stay->done() && follow->done(); }));
    EXPECT_TRUE(stay->ok());
    EXPECT_EQ(stay->status(), 302);
    EXPECT_EQ(stay->header("Location"), "/status/201");
    EXPECT_EQ(follow->status(), 201);
    EXPECT_EQ(follow->body(), "s201");
    EXPECT_EQ(follow->header("Location"), "");  // headers of the final answer only
}

TEST_F(HttpClientTest, CallbacksArriveOnlyInsideStepExactlyOnce) {
    RawServer refused(RawServer::Refuse);
    // True only while `stepped` is inside Step, so a callback run from Get, or at any other time,
    // fails its check.
    bool inStep = false;
    int okCalls = 0, failCalls = 0, badCalls = 0, chainedCalls = 0;
    std::shared_ptr<HttpRequest> chained;
    auto ok = client_.Get(Url("/echo"), {{"X-Token", "t"}}, [&](const HttpRequest& r) {
        EXPECT_TRUE(inStep);
        EXPECT_TRUE(r.done());
        EXPECT_EQ(r.body(), "t");
        ++okCalls;
        // A callback may start the next request; it answers in a later Step.
        chained = client_.Get(Url("/status/404"), {}, [&](const HttpRequest& c) {
            EXPECT_TRUE(inStep);
            EXPECT_EQ(c.status(), 404);
            ++chainedCalls;
        });
    });
    auto fail = client_.Get(refused.Url("/"), {}, [&](const HttpRequest&) {
        EXPECT_TRUE(inStep);
        ++failCalls;
    });
    auto bad = client_.Get("::not a url::", {}, [&](const HttpRequest&) {
        EXPECT_TRUE(inStep);
        ++badCalls;
    });
    EXPECT_EQ(okCalls + failCalls + badCalls, 0);
    EXPECT_FALSE(bad->done());  // even a request that cannot start finishes in a Step

    auto stepped = [&] {
        inStep = true;
        client_.Step();
        inStep = false;
        return okCalls && failCalls && badCalls && chainedCalls;
    };
    ASSERT_TRUE(WaitFor(stepped));
    // Fifty more Steps after all four have answered would push a repeated callback's count past 1.
    for (int i = 0; i < 50; ++i)
        stepped();
    EXPECT_EQ(okCalls, 1);
    EXPECT_EQ(failCalls, 1);
    EXPECT_EQ(badCalls, 1);
    EXPECT_EQ(chainedCalls, 1);
    EXPECT_EQ(client_.Pending(), 0u);
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
    RawServer silent(RawServer::Silent);
    client_.SetDefaultTimeouts(5, 0.3);  // so a cancel that did nothing would call back below
    int calls = 0;
    auto count = [&](const HttpRequest&) { ++calls; };

    auto before = client_.Get(silent.Url("/"), {}, count);
    before->Cancel();  // before any Step
    auto during = client_.Get(silent.Url("/"), {}, count);
    // Cancelled from another request's callback, so while the client is in the middle of a Step.
    auto fromCallback = client_.Get(silent.Url("/"), {}, count);
    auto trigger =
        client_.Get(Url("/echo"), {}, [&](const HttpRequest&) { fromCallback->Cancel(); });
    StepFor(client_, 0.02);
    during->Cancel();  // in flight
    ASSERT_TRUE(StepUntil(client_, [&] { return trigger->done(); }));
    // Twice the 0.3 s timeout: a request that was still alive would have timed out and called back
    // by now.
    StepFor(client_, 0.6);

    EXPECT_EQ(calls, 0);
    for (const auto& r : {before, during, fromCallback}) {
        EXPECT_TRUE(r->done());
        EXPECT_FALSE(r->ok());
        EXPECT_EQ(r->error(), "cancelled");
        // A cancelled request counts as ready, so code waiting on it does not wait for ever.
        EXPECT_TRUE(IsReady(r));
    }
    EXPECT_EQ(client_.Pending(), 0u);

    // Cancelling an answered request leaves its answer alone.
    auto answered = client_.Get(Url("/status/201"));
    ASSERT_TRUE(Finish(answered));
    answered->Cancel();
    EXPECT_TRUE(answered->ok());
    EXPECT_EQ(answered->body(), "s201");
}

// Curl starts with the first request it sends; a stand-in's answers never wait for it.
TEST(HttpStandInTest, AnswersAtTheNextStepOfAClientThatNeverSentARequest) {
    HttpClient client;
    client.SetStandIn([](const HttpRequestOptions&) {
        HttpClient::StandInAnswer a;
        a.status = 201;
        a.body = "made up";
        return a;
    });
    int calls = 0;
    auto r = client.Get("http://127.0.0.1:9/", {}, [&](const HttpRequest&) { ++calls; });
    EXPECT_FALSE(r->done());
    client.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(r->ok());
    EXPECT_EQ(r->status(), 201);
    EXPECT_EQ(r->body(), "made up");
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsPendingRequestsSilently) {
    RawServer silent(RawServer::Silent);
    auto client = std::make_unique<HttpClient>();
    // The fixture's client_ exists too, so Current() names the newer client. Once that is gone it
    // is null and does not go back to client_.
    EXPECT_EQ(HttpClient::Current(), client.get());
    int calls = 0;
    auto r = client->Get(silent.Url("/"), {}, [&](const HttpRequest&) { ++calls; });
    // One that only its own callback keeps alive: the client must break that loop.
    auto self = std::make_shared<std::shared_ptr<HttpRequest>>();
    *self = client->Get(silent.Url("/"), {}, [self, &calls](const HttpRequest&) { ++calls; });
    // The loop is request, callback, `self`, request. The weak pointer does not keep it alive, so
    // it can show later whether the client broke it.
    std::weak_ptr<HttpRequest> orphan = *self;
    self.reset();
    StepFor(*client, 0.02);
    ASSERT_FALSE(r->done());
    // No Step follows this one, so the client goes before the request could finish with its own
    // error, and it ends as cancelled instead.
    auto unstarted = client->Get("::not a url::", {}, [&](const HttpRequest&) { ++calls; });

    client.reset();
    EXPECT_EQ(HttpClient::Current(), nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(r->done());
    EXPECT_EQ(r->error(), "cancelled");
    EXPECT_TRUE(orphan.expired());
    EXPECT_EQ(unstarted->error(), "cancelled");
    r->Cancel();  // the client is gone; still safe
    EXPECT_TRUE(IsReady(r));
    EXPECT_TRUE(IsReady(nullptr));  // no client, no request: nothing to wait for
}

}  // namespace
}  // namespace zv
