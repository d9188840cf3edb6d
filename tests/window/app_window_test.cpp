// The real binary in a real window under Xvfb, driven by real X input events.
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string Shell(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
        envStore.emplace_back(*e);
    for (auto& e : env)
        envStore.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Pixel {
    int r, g, b;
};

/// Reads one pixel (window coordinates) from a PNG screenshot.
Pixel At(const std::string& png, int x, int y) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    Pixel p{-1, -1, -1};
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(s) &&
        y < cairo_image_surface_get_height(s)) {
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        uint32_t v;
        std::memcpy(&v, data + y * cairo_image_surface_get_stride(s) + x * 4, 4);
        p = {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
    }
    cairo_surface_destroy(s);
    return p;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (Shell("command -v Xvfb").empty() || Shell("command -v xdotool").empty() ||
            Shell("command -v import").empty())
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        display_ = ":" + std::to_string(90 + getpid() % 400);
        xvfb_ = Spawn({"Xvfb", display_, "-screen", "0", "800x1100x24", "-nolisten", "tcp"}, {});
        std::string sock = "/tmp/.X11-unix/X" + display_.substr(1);
        for (int i = 0; i < 200 && !std::filesystem::exists(sock); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_TRUE(std::filesystem::exists(sock)) << "Xvfb did not start";
        dataDir_ =
            std::filesystem::temp_directory_path() / ("zv-window-" + std::to_string(getpid()));
        std::filesystem::create_directories(dataDir_);
    }
    void TearDown() override {
        Stop(game_);
        Stop(xvfb_);
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    std::string X(const std::string& cmd) { return Shell("DISPLAY=" + display_ + " " + cmd); }
    std::string Shot(const std::string& name) {
        // Kept in the build folder, so a failure can be looked at.
        std::string path = std::string(ZORVANE_BINARY_DIR) + "/window-" + name;
        X("import -window " + window_ + " " + path);
        return path;
    }

    std::string display_, window_;
    std::filesystem::path dataDir_;
    pid_t xvfb_ = -1, game_ = -1;
};

TEST_F(WindowTest, ClickTheButtonAndDragTheScrollView) {
    game_ = Spawn(
        {ZORVANE_BINARY_DIR "/zorvane", "--scene", "EngineSample", "--size", "540x960"},
        {"DISPLAY=" + display_, "ZORVANE_DATA_DIR=" + dataDir_.string(), "SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(game_, 0);
    window_ = X("timeout 20 xdotool search --sync --onlyvisible --name Zorvane | head -n 1");
    ASSERT_FALSE(window_.empty()) << "the game's window did not appear";
    // The loading scene shows the title for 1.5 s before the sample opens; a slow build takes
    // longer, so wait until the sample's blue button is on the screen.
    //
    // The window is 540 x 960, exactly 9:16: half the 1080 x 1920 reference screen.
    // The Drop button's face sits at reference (190, 260) from the top-left; a scroll row at
    // (790, 490), left of its number.
    std::string before;
    Pixel button{}, row{};
    for (int i = 0; i < 60; ++i) {
        before = Shot("before.png");
        button = At(before, 95, 130);
        row = At(before, 395, 245);
        if (button.b > button.g + 50) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_GT(button.b, button.g) << "the button starts blue";
    EXPECT_GT(row.g, 150) << "the first row is yellow";

    X("xdotool mousemove --window " + window_ + " 170 130 click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // Drag the list up by 80 window pixels, slowly, and hold still before letting go so that
    // it does not glide on.
    X("xdotool mousemove --window " + window_ + " 445 400 mousedown 1");
    for (int i = 1; i <= 16; ++i) {
        X("xdotool mousemove --window " + window_ + " 445 " + std::to_string(400 - 5 * i));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    X("xdotool mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));

    std::string after = Shot("after.png");
    Pixel pressed = At(after, 95, 130), moved = At(after, 395, 245);
    EXPECT_GT(pressed.g, pressed.b) << "the clicked button turned green";
    EXPECT_GT(moved.r, 180);
    EXPECT_LT(moved.g, 140) << "the second row (red) moved up under the first row's place";
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A player wins level 2 with the mouse (the bumper from its button, dragged to the solution's
// place, then Go), presses Watch on the result panel and watches the same run: the replay says
// in the log that it ended as recorded, whatever the player clicks while it plays and sped up.
TEST_F(WindowTest, WinALevelThenWatchTheSameRun) {
    game_ = Spawn(
        {ZORVANE_BINARY_DIR "/zorvane", "--scene", "Level2", "--size", "540x960"},
        {"DISPLAY=" + display_, "ZORVANE_DATA_DIR=" + dataDir_.string(), "SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(game_, 0);
    window_ = X("timeout 20 xdotool search --sync --onlyvisible --name Zorvane | head -n 1");
    ASSERT_FALSE(window_.empty()) << "the game's window did not appear";
    auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    auto mouse = [&](const std::string& what) { X("xdotool " + what); };

    // The window is half the reference screen: window = (canvas + (540, -960) flipped) / 2.
    // The bumper button (canvas -300, -830) shows once the level's controls are out: yellow.
    bool ready = false;
    for (int i = 0; i < 80 && !ready; ++i) {
        const Pixel p = At(Shot("level.png"), 120, 856);  // the button's yellow rim
        ready = p.r > 200 && p.g > 150 && p.b < p.r - 60;
        if (!ready) sleep(250);
    }
    ASSERT_TRUE(ready) << "the level's bumper button did not show";
    mouse("mousemove --window " + window_ + " 120 895 click 1");
    sleep(400);
    // The new bumper stands at canvas (-444, -638), partly under the boost button: take it by
    // its lower rim, and drag it to the solution's place, canvas (318, 259), in steps.
    const int fromX = 48, fromY = 822, toX = 429, toY = 373;
    mouse("mousemove --window " + window_ + " " + std::to_string(fromX) + " " +
          std::to_string(fromY) + " mousedown 1");
    sleep(100);
    for (int i = 1; i <= 20; ++i) {
        const int x = fromX + (toX - fromX) * i / 20, y = fromY + (toY - fromY) * i / 20;
        mouse("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
        sleep(30);
    }
    sleep(200);
    mouse("mouseup 1");
    sleep(400);
    mouse("mousemove --window " + window_ + " 460 895 click 1");  // Go

    // The win keeps the level's best run; the result panel then shows its buttons and Watch.
    const std::filesystem::path best = dataDir_ / "replays/best/level-2.json";
    for (int i = 0; i < 120 && !std::filesystem::exists(best); ++i)
        sleep(250);
    ASSERT_TRUE(std::filesystem::exists(best)) << "the level was not won";
    bool watch = false;
    for (int i = 0; i < 60 && !watch; ++i) {
        const Pixel p = At(Shot("result.png"), 105, 155);  // canvas (-330, 650): violet
        watch = p.b > 150 && p.b > p.r + 60 && p.g < 110;
        if (!watch) sleep(250);
    }
    ASSERT_TRUE(watch) << "no Watch button on the result panel";
    mouse("mousemove --window " + window_ + " 105 155 click 1");

    // While it plays, the player's clicks on Go and the board change nothing; the speed button
    // (canvas 150, 885) makes it 2x, then 4x: more frames, each the same.
    sleep(3000);
    Shot("replay.png");
    mouse("mousemove --window " + window_ + " 460 895 click 1");
    mouse("mousemove --window " + window_ + " 300 500 click 1");
    mouse("mousemove --window " + window_ + " 345 37 click 1");
    sleep(500);
    mouse("mousemove --window " + window_ + " 345 37 click 1");
    const std::filesystem::path log = dataDir_ / "zorvane.log";
    std::string text;
    for (int i = 0; i < 100 && text.find("Replay level 2:") == std::string::npos; ++i) {
        sleep(250);
        text = ReadFile(log);
    }
    const size_t at = text.find("Replay level 2:");
    ASSERT_NE(at, std::string::npos) << "the replay did not end";
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(line.find("won at frame"), std::string::npos) << line;
    EXPECT_NE(line.find(", as recorded"), std::string::npos) << line;
    EXPECT_EQ(text.find("Replay level 2:", at + 1), std::string::npos) << "one replay";
}

}  // namespace
