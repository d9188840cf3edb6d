// The desktop's secret store through libsecret, against a Secret Service of the test's own: a
// private D-Bus session with its own gnome-keyring in a temporary folder, so the user's keyring
// is never touched. And with no session bus to reach, the store answers nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "platform/secrets/SecretStore.h"
#include "support/Shell.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& cmd) {
    return zv::test::CommandOutput(cmd);
}

using zv::test::Stop;

class DesktopSecrets : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        userBus_ = bus ? bus : "";
        hadBus_ = bus != nullptr;
        std::string tmpl = (fs::temp_directory_path() / "zv_secrets_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        Stop(keyring_);
        if (busPid_ > 0) kill(busPid_, SIGTERM);  // forked by dbus-daemon itself: not our child
        if (hadBus_)
            setenv("DBUS_SESSION_BUS_ADDRESS", userBus_.c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    /// A session bus and a keyring of this test's own, unlocked, living in its folder.
    bool StartPrivateService() {
        if (Shell("command -v dbus-daemon").empty() ||
            Shell("command -v gnome-keyring-daemon").empty())
            return false;
        const std::string out = Shell(
            "dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 "
            "2>/dev/null");
        const size_t nl = out.find('\n');
        if (nl == std::string::npos) return false;
        const std::string address = out.substr(0, nl);
        busPid_ = std::atoi(out.c_str() + nl + 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        fs::create_directories(dir_ + "/run");

        int in[2];
        if (pipe(in) != 0) return false;
        keyring_ = fork();
        if (keyring_ == 0) {
            dup2(in[0], 0);
            close(in[1]);
            setenv("HOME", dir_.c_str(), 1);
            setenv("XDG_DATA_HOME", dir_.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock",
                   "--components=secrets", nullptr);
            _exit(127);
        }
        close(in[0]);
        (void)!write(in[1], "test", 4);  // the new keyring's password
        close(in[1]);
        // Ready once it has made its keyring and owns its name on the bus.
        for (int i = 0; i < 100 && !fs::exists(dir_ + "/keyrings"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return fs::exists(dir_ + "/keyrings");
    }

    std::string dir_, userBus_;
    bool hadBus_ = false;
    pid_t keyring_ = -1, busPid_ = -1;
};

TEST_F(DesktopSecrets, WithNoSessionBusToReachTheStoreAnswersNothing) {
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-bus").c_str(), 1);
    auto store = SecretStore::Desktop();
    Log::Capture log;
    EXPECT_FALSE(store->Save("facebook-login", "Zorvane test", "s3cret"));
    EXPECT_EQ(store->Load("facebook-login"), std::nullopt);
    store->Erase("facebook-login");
    EXPECT_TRUE(log.Contains("secret store: no answer"));
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(DesktopSecrets, KeepsAndGivesBackAndForgetsASecretInTheSessionsKeyring) {
    if (!StartPrivateService()) GTEST_SKIP() << "dbus-daemon or gnome-keyring-daemon is missing";
    auto store = SecretStore::Desktop();
    EXPECT_EQ(store->Load("facebook-login"), std::nullopt);
    ASSERT_TRUE(store->Save("facebook-login", "Zorvane test", "s3cret"));
    EXPECT_EQ(store->Load("facebook-login"), "s3cret");
    ASSERT_TRUE(store->Save("facebook-login", "Zorvane test", "newer"));  // replaced
    EXPECT_EQ(store->Load("facebook-login"), "newer");
    EXPECT_EQ(store->Load("other"), std::nullopt);
    store->Erase("facebook-login");
    EXPECT_EQ(store->Load("facebook-login"), std::nullopt);
}

}  // namespace
}  // namespace zv
