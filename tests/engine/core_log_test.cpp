// The debug log: its lines wait in a buffer, yet each one reaches the file exactly and in
// order, at the latest a second later, and at once wherever a process may end or move on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace zv {
namespace {

class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        dir_ = std::filesystem::temp_directory_path() /
               ("zv-log-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "zorvane.log").string();
    }
    void TearDown() override {
        Log::OpenFile("");
        std::filesystem::remove_all(dir_);
        Log::SetQuiet(false);
    }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(LogFileTest, EveryLineReachesTheFileExactlyAndInOrder) {
    Log::OpenFile(path_);
    std::string expected;
    // Far more than the buffer holds, so that some go out on their own on the way.
    for (int i = 0; i < 20000; ++i) {
        const std::string line = i % 1000 == 0 ? "" : "line " + std::to_string(i) + " \"as is\"";
        Log::Print(line);
        expected += line + "\n";
    }
    Log::OpenFile("");  // closing passes the rest on
    EXPECT_EQ(Read(), expected);
}

TEST_F(LogFileTest, AnErrorPassesEveryLineBeforeItOnAtOnce) {
    Log::OpenFile(path_);
    Log::Print("loading");
    Log::Print("loaded");
    Log::Error("Prefs: cannot save");
    EXPECT_EQ(Read(), "loading\nloaded\nPrefs: cannot save\n");
}

TEST_F(LogFileTest, ASceneChangePassesTheLinesOfTheSceneLeftOn) {
    World world;
    std::string seenByTheBuilder;
    World::RegisterScene("LogTestNext", [&](World&) { seenByTheBuilder = Read(); });
    Log::OpenFile(path_);
    Log::Print("leaving the menu");
    ASSERT_TRUE(world.LoadSceneNow("LogTestNext"));
    EXPECT_EQ(seenByTheBuilder, "leaving the menu\n");
}

TEST_F(LogFileTest, ALineWithNothingAfterItReachesTheFileWithinAboutASecond) {
    Log::OpenFile(path_);
    Log::Print("then silence");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Read().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Read(), "then silence\n");
}

// A child process prints two lines and ends as each case says; the lines must be in the file.
struct EndCase {
    const char* name;
    void (*end)();
};

class LogEndTest : public LogFileTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LogEndTest, AProcessThatEndsKeepsTheLinesItPrinted) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::OpenFile(path_);
        Log::Print("one");
        Log::Print("two");
        GetParam().end();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(Read(), "one\ntwo\n");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LogEndTest,
    ::testing::Values(EndCase{"Exit", [] { std::exit(0); }}, EndCase{"Abort", [] { std::abort(); }},
                      EndCase{"Fault", [] { std::raise(SIGSEGV); }},
                      // Escaping a thread's function, it reaches std::terminate.
                      EndCase{
                          "UncaughtException",
                          [] { std::thread([] { throw std::runtime_error("boom"); }).join(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A forked child has a copy of the lines still waiting in the parent: only the parent may pass
// them on, and the child, which has no flusher thread of its own, must still exit cleanly.
TEST_F(LogFileTest, AForkedChildNeitherRepeatsTheParentsLinesNorHangsAtExit) {
    Log::OpenFile(path_);
    Log::Print("the parent's");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) std::exit(7);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
    Log::Flush();
    EXPECT_EQ(Read(), "the parent's\n");
}

}  // namespace
}  // namespace zv
