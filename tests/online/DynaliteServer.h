#pragma once
// A local DynamoDB stand-in for the online tests: dynalite, installed by tools/setup.sh under
// tools/node, started on loopback on a free port with tables made at once, and stopped again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <httplib.h>

#include "engine/net/HttpClient.h"
#include "platform/aws/DynamoDbClient.h"

namespace zv::testing_online {

class DynaliteServer {
  public:
    static std::string CliPath() {
        return std::string(ZORVANE_SOURCE_DIR) + "/tools/node/node_modules/dynalite";
    }
    static bool Installed() { return std::filesystem::exists(CliPath() + "/package.json"); }

    DynaliteServer() = default;
    DynaliteServer(const DynaliteServer&) = delete;
    DynaliteServer& operator=(const DynaliteServer&) = delete;
    ~DynaliteServer() { Stop(); }

    /// Starts the server and waits until it says it listens. Another process may take the
    /// chosen port first; then the server exits and another port is tried.
    bool Start() {
        for (int attempt = 0; attempt < 5; ++attempt)
            if (TryStart()) return true;
        return false;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = 0;
        }
        if (out_ >= 0) close(out_);
        out_ = -1;
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    bool TryStart() {
        port_ = FreePort();
        if (port_ <= 0) return false;
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return false;
        std::string port = std::to_string(port_);
        std::string module = CliPath();
        // The package's server, bound to loopback here: its own command line listens on every
        // address in some versions.
        const char* script =
            "const server = require(process.argv[1])("
            "{createTableMs: 0, deleteTableMs: 0, updateTableMs: 0});"
            "server.listen(Number(process.argv[2]), '127.0.0.1',"
            " () => console.log('listening at 127.0.0.1:' + process.argv[2]));";
        const char* argv[] = {"node", "-e", script, module.c_str(), port.c_str(), nullptr};
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // A test that crashes must not leave its server behind (it would also hold the test
            // runner's output pipe open); the test may already be gone before the signal is set.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            dup2(pipeFds[1], 1);
            close(pipeFds[0]);
            close(pipeFds[1]);
            execvp("node", const_cast<char**>(argv));
            _exit(127);
        }
        close(pipeFds[1]);
        out_ = pipeFds[0];
        if (pid_ < 0) {
            pid_ = 0;
            Stop();
            return false;
        }
        // Our own server's greeting, not another one's answer on the same port.
        std::string said;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (said.find("listening at") == std::string::npos) {
            pollfd p{out_, POLLIN, 0};
            if (std::chrono::steady_clock::now() > deadline || poll(&p, 1, 100) < 0) break;
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            char buf[256];
            ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) break;  // it exited
            said.append(buf, static_cast<size_t>(n));
        }
        if (said.find("listening at") != std::string::npos) return true;
        Stop();
        return false;
    }

    static int FreePort() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return -1;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        int port = -1;
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        close(fd);
        return port;
    }

    pid_t pid_ = 0;
    int port_ = 0;
    int out_ = -1;  // the server's standard output
};

/// Fails in CI and skips elsewhere when dynalite is missing; starts one server per suite.
#define ZV_REQUIRE_DYNALITE()                                                \
    do {                                                                     \
        if (!::zv::testing_online::DynaliteServer::Installed()) {            \
            const char* ci = std::getenv("CI");                              \
            if (ci && std::string(ci) == "true")                             \
                FAIL() << "dynalite is not installed ("                      \
                       << ::zv::testing_online::DynaliteServer::CliPath()    \
                       << "): run tools/setup.sh";                           \
            GTEST_SKIP() << "dynalite is not installed; run tools/setup.sh"; \
        }                                                                    \
    } while (0)

/// A test suite with one dynalite for all its tests: started before the first, stopped after
/// the last. A test's SetUp still calls ZV_REQUIRE_DYNALITE() and checks server_.
class DynaliteSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!DynaliteServer::Installed()) return;
        server_ = new DynaliteServer;
        if (!server_->Start()) {
            delete server_;
            server_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    inline static DynaliteServer* server_ = nullptr;
};

inline AwsCredentials TestCredentials() {
    return {"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "test-session-token"};
}

/// Steps `step` (an HTTP client or a whole frame) until `done` holds or ten seconds pass.
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& step) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// Waits for one request's answer.
inline DynamoDbResult Await(const std::function<void(DynamoDbClient::Callback)>& send,
                            const std::function<void()>& step) {
    DynamoDbResult out;
    bool done = false;
    send([&](const DynamoDbResult& r) {
        out = r;
        done = true;
    });
    if (!PumpUntil([&] { return done; }, step)) out.message = "no answer in time";
    return out;
}

/// The leaderboard table's shape: "Level" S partition key, "Time" N sort key.
inline nlohmann::json LeaderboardTableRequest(const std::string& name) {
    return {{"TableName", name},
            {"AttributeDefinitions",
             {{{"AttributeName", "Level"}, {"AttributeType", "S"}},
              {{"AttributeName", "Time"}, {"AttributeType", "N"}}}},
            {"KeySchema",
             {{{"AttributeName", "Level"}, {"KeyType", "HASH"}},
              {{"AttributeName", "Time"}, {"KeyType", "RANGE"}}}},
            {"BillingMode", "PAY_PER_REQUEST"}};
}

/// Drops and makes the table again, then waits until it is active.
inline void ResetTable(DynamoDbClient& db, const std::string& name,
                       const std::function<void()>& step) {
    Await([&](auto cb) { db.Send("DeleteTable", {{"TableName", name}}, cb); }, step);
    // Deleting finishes a moment later even when it is immediate.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return Await([&](auto cb) { db.DescribeTable(name, cb); }, step).error ==
                   "ResourceNotFoundException";
        },
        step));
    DynamoDbResult made =
        Await([&](auto cb) { db.CreateTable(LeaderboardTableRequest(name), cb); }, step);
    ASSERT_TRUE(made.ok) << made.message;
    ASSERT_TRUE(PumpUntil(
        [&] {
            DynamoDbResult d = Await([&](auto cb) { db.DescribeTable(name, cb); }, step);
            return d.ok && d.body["Table"].value("TableStatus", "") == "ACTIVE";
        },
        step));
}

}  // namespace zv::testing_online
