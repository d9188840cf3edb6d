// The real binary in a real window under its own Xvfb, driven by real X input events. The game
// gets its own display, data folder and the dummy audio driver whatever the caller has set:
// the tests never touch the caller's screen, saves or sound.
#include <cairo.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/Shell.h"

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
    std::string out = zv::test::CommandOutput(cmd);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

/// The caller's environment without anything that would lead the game (or the window manager)
/// to the caller's own screen, saves, settings or sound, then `own` (NAME=value entries, which
/// replace the caller's).
std::vector<std::string> GameEnvironment(const std::vector<std::string>& own) {
    auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e, n = name(entry);
        bool mine = n == "DISPLAY" || n == "WAYLAND_DISPLAY" || n.starts_with("ZORVANE_") ||
                    n.starts_with("SDL_") || n == "XDG_DATA_HOME";
        for (const std::string& o : own)
            mine = mine || name(o) == n;
        if (!mine) out.push_back(entry);
    }
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

/// Starts Xvfb on a display number it finds free itself; returns ":N", empty on failure.
std::string StartXvfb(pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x1100x24",
                 "-nolisten", "tcp"},
                env);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (pid > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

using zv::test::Stop;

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
        display_ = StartXvfb(xvfb_);
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
        dataDir_ =
            std::filesystem::temp_directory_path() / ("zv-window-" + std::to_string(getpid()));
        std::filesystem::create_directories(dataDir_);
    }
    void TearDown() override {
        Stop(game_);
        Stop(wm_);
        Stop(xvfb_);
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    void StartGame(const std::vector<std::string>& args) {
        // No advert fills: a banner would draw the game smaller, below it.
        const std::string config = (dataDir_ / "no-adverts.toml").string();
        { std::ofstream(config) << "[ads]\nfill_rate = 0.0\n"; }
        std::vector<std::string> argv = {ZORVANE_BINARY_DIR "/zorvane", "--config", config};
        argv.insert(argv.end(), args.begin(), args.end());
        game_ = Spawn(
            argv, GameEnvironment({"DISPLAY=" + display_, "ZORVANE_DATA_DIR=" + dataDir_.string(),
                                   "SDL_AUDIODRIVER=dummy"}));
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
    pid_t xvfb_ = -1, wm_ = -1, game_ = -1;
};

TEST_F(WindowTest, ClickTheButtonAndDragTheScrollView) {
    StartGame({"--scene", "EngineSample", "--size", "540x960"});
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

/// A desktop has a window manager, and full screen is its job: evilwm, the smallest that does it.
TEST_F(WindowTest, EscapeEnterAndF11AsRealKeysAndTheLetterboxOnResize) {
    if (Shell("command -v evilwm").empty()) GTEST_SKIP() << "evilwm is not installed";
    wm_ = Spawn({"evilwm", "-fn", "fixed"}, GameEnvironment({"DISPLAY=" + display_}));
    // The game asks at its start whether a window manager is there to make it full screen.
    for (int i = 0; i < 100 && X("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") ==
                                   std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NE(X("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id"), std::string::npos)
        << "evilwm did not start";

    StartGame({"--scene", "Level2", "--size", "540x960"});
    ASSERT_GT(game_, 0);
    window_ = X("timeout 20 xdotool search --sync --onlyvisible --name Zorvane | head -n 1");
    ASSERT_FALSE(window_.empty()) << "the game's window did not appear";
    X("xdotool windowmove --sync " + window_ + " 0 0");

    // Level 2 has no look down its board: after the loading scene its Go button shows, green,
    // at (482, 913) of the 540 x 960 window: its green ring left of the arrow at (452, 913).
    auto goPixel = [&] { return At(Shot("keys.png"), 452, 913); };
    auto green = [](Pixel p) { return p.g > 150 && p.g > p.r + 60 && p.g > p.b + 60; };
    auto waitFor = [&](auto done) {
        for (int i = 0; i < 60; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return green(goPixel()); })) << "the level did not show its Go";
    // Keys go to the window with the focus, as on a desktop.
    X("xdotool mousemove --window " + window_ + " 270 480");
    X("xdotool windowfocus --sync " + window_);

    X("xdotool key Escape");
    EXPECT_TRUE(waitFor([&] { return goPixel().g < 90; })) << "Escape pauses: the layer darkens";
    X("xdotool key Escape");
    EXPECT_TRUE(waitFor([&] { return green(goPixel()); })) << "Escape again continues";
    X("xdotool key Return");
    EXPECT_TRUE(waitFor([&] {
        Pixel p = goPixel();
        return !green(p) && p.g < 90;
    })) << "Enter presses Go, which hides itself as the ball drops";

    auto size = [&] {
        return X("xdotool getwindowgeometry --shell " + window_ +
                 " | grep -E 'WIDTH|HEIGHT' | tr '\\n' ' '");
    };
    X("xdotool key F11");
    EXPECT_TRUE(waitFor([&] { return size() == "WIDTH=800 HEIGHT=1100"; })) << size();
    // 800 x 1100 is wider than 9:16: black bars left and right of the picture.
    auto letterboxed = [&](const std::string& name, int barX, int middleX, int y) {
        std::string shot = Shot(name);
        Pixel bar = At(shot, barX, y), middle = At(shot, middleX, y);
        return bar.r + bar.g + bar.b == 0 && middle.r + middle.g + middle.b > 40;
    };
    EXPECT_TRUE(waitFor([&] { return letterboxed("fullscreen.png", 20, 400, 550); }));
    X("xdotool key F11");
    EXPECT_TRUE(waitFor([&] { return size() == "WIDTH=540 HEIGHT=960"; })) << size();

    // A wide window keeps the 9:16 picture in its middle: 500 high, so 281 wide.
    X("xdotool windowmove --sync " + window_ + " 0 0");
    X("xdotool windowsize --sync " + window_ + " 780 500");
    EXPECT_TRUE(waitFor([&] {
        return letterboxed("wide.png", 100, 390, 250) && letterboxed("wide.png", 680, 390, 250);
    })) << "the letterbox after a resize";

    X("xdotool key ctrl+q");
    int status = -1;
    bool ended = waitFor([&] { return waitpid(game_, &status, WNOHANG) == game_; });
    EXPECT_TRUE(ended) << "Ctrl+Q quits";
    if (ended) {
        game_ = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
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
    StartGame({"--scene", "Level2", "--size", "540x960"});
    ASSERT_GT(game_, 0);
    window_ = X("timeout 20 xdotool search --sync --onlyvisible --name Zorvane | head -n 1");
    ASSERT_FALSE(window_.empty()) << "the game's window did not appear";
    auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    auto mouse = [&](const std::string& what) { X("xdotool " + what); };

    // The window is half the reference screen: 48 window pixels a unit, the board's (0, 10) at
    // window (270, 480). The bumper button, at (108, 912) in the bottom row, shows once the
    // level's controls are out: its rim is yellow.
    bool ready = false;
    for (int i = 0; i < 80 && !ready; ++i) {
        const Pixel p = At(Shot("level.png"), 78, 912);  // the button's yellow rim
        ready = p.r > 200 && p.g > 150 && p.b < p.r - 60;
        if (!ready) sleep(250);
    }
    ASSERT_TRUE(ready) << "the level's bumper button did not show";
    mouse("mousemove --window " + window_ + " 108 912 click 1");
    sleep(400);
    // The new bumper stands above and left of its button, at (-4.875, 3.0): drag it to the
    // solution's place, (3.31, 12.7), in steps.
    const int fromX = 36, fromY = 816, toX = 429, toY = 350;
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
    mouse("mousemove --window " + window_ + " 482 910 click 1");  // Go

    // The win keeps the level's best run; the result panel then shows its buttons and Watch.
    const std::filesystem::path best = dataDir_ / "replays/best/level-2.json";
    for (int i = 0; i < 120 && !std::filesystem::exists(best); ++i)
        sleep(250);
    ASSERT_TRUE(std::filesystem::exists(best)) << "the level was not won";
    bool watch = false;
    for (int i = 0; i < 60 && !watch; ++i) {
        const Pixel p = At(Shot("result.png"), 105, 155);  // the panel's top-left: violet
        watch = p.b > 150 && p.b > p.r + 60 && p.g < 110;
        if (!watch) sleep(250);
    }
    ASSERT_TRUE(watch) << "no Watch button on the result panel";
    mouse("mousemove --window " + window_ + " 105 155 click 1");

    // While it plays, the player's clicks on Go and the board change nothing; the speed button
    // in the top bar makes it 2x, then 4x: more frames, each the same.
    sleep(3000);
    Shot("replay.png");
    mouse("mousemove --window " + window_ + " 482 910 click 1");
    mouse("mousemove --window " + window_ + " 300 500 click 1");
    mouse("mousemove --window " + window_ + " 340 22 click 1");
    sleep(500);
    mouse("mousemove --window " + window_ + " 340 22 click 1");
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
