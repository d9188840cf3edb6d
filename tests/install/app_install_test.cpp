// The installed game: `cmake --install` into a folder of its own, then the installed binary,
// headless, with only what was installed: its levels, not the source tree's.
#include <cairo.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome Shell(const std::string& cmd) {
    Outcome r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        r.out += buf;
    r.status = pclose(p);
    return r;
}

class InstalledGame : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("zv-install-" + std::to_string(getpid()));
        fs::remove_all(root_);
        prefix_ = root_ / "prefix";
        Outcome install =
            Shell("cmake --install '" ZORVANE_BINARY_DIR "' --prefix '" + prefix_.string() + "'");
        ASSERT_EQ(install.status, 0) << install.out;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    /// The installed binary in an environment that names nothing of the build or the caller:
    /// its own data folder, no display, the dummy audio driver.
    /// The sanitizers' own settings pass through, so that a sanitizer build reads its
    /// suppressions of the system libraries' leaks.
    Outcome Game(const std::string& args) {
        std::string sanitizers;
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* v = std::getenv(name))
                sanitizers += std::string(name) + "='" + v + "' ";
        return Shell("cd '" + root_.string() + "' && env -i PATH=/usr/bin:/bin HOME='" +
                     root_.string() + "' ZORVANE_DATA_DIR='" + (root_ / "data").string() +
                     "' SDL_AUDIODRIVER=dummy " + sanitizers + "'" +
                     (prefix_ / "bin/zorvane").string() + "' " + args);
    }

    fs::path root_, prefix_;
};

TEST_F(InstalledGame, PutsEveryFileUnderThePrefix) {
    const char* id = "org.zorvane.Zorvane";
    const fs::path share = prefix_ / "share";
    EXPECT_TRUE(fs::exists(prefix_ / "bin/zorvane"));
    EXPECT_TRUE(fs::exists(share / "zorvane/levels/level01.json"));
    const fs::path desktop = share / "applications" / (std::string(id) + ".desktop");
    const fs::path metainfo = share / "metainfo" / (std::string(id) + ".metainfo.xml");
    ASSERT_TRUE(fs::exists(desktop));
    ASSERT_TRUE(fs::exists(metainfo));
    std::ifstream in(desktop);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Exec=zorvane\n"), std::string::npos);
    EXPECT_NE(text.find(std::string("Icon=") + id + "\n"), std::string::npos);

    for (int size : {48, 64, 128, 256, 512}) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = share / "icons/hicolor" / dim / "apps" / (std::string(id) + ".png");
        cairo_surface_t* s = cairo_image_surface_create_from_png(icon.c_str());
        EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << icon;
        EXPECT_EQ(cairo_image_surface_get_width(s), size) << icon;
        EXPECT_EQ(cairo_image_surface_get_height(s), size) << icon;
        cairo_surface_destroy(s);
    }

    if (!Shell("command -v desktop-file-validate").out.empty()) {
        Outcome check = Shell("desktop-file-validate '" + desktop.string() + "'");
        EXPECT_EQ(check.status, 0) << check.out;
    }
    if (!Shell("command -v appstreamcli").out.empty()) {
        Outcome check = Shell("appstreamcli validate --no-net '" + metainfo.string() + "'");
        EXPECT_EQ(check.status, 0) << check.out;
    }
}

TEST_F(InstalledGame, RunsHeadlessFromItsPrefixWithTheInstalledLevels) {
    // One level fewer under the prefix: the game counts what was installed.
    fs::remove(prefix_ / "share/zorvane/levels/level50.json");
    Outcome help = Game("--help");
    EXPECT_EQ(help.status, 0) << help.out;
    EXPECT_NE(help.out.find("Level1 ... Level49"), std::string::npos) << help.out;

    Outcome play = Game("--headless --scene Level3 --frames 120");
    EXPECT_EQ(play.status, 0) << play.out;
    EXPECT_TRUE(fs::exists(root_ / "data/prefs.db"));
    Outcome shot = Game("screenshot level3.png --scene Level3");
    EXPECT_EQ(shot.status, 0) << shot.out;
    EXPECT_GT(fs::file_size(root_ / "level3.png"), 10000u);

    // What does not exist is refused, with the way to what does.
    Outcome gone = Game("screenshot x.png --scene Level50");
    EXPECT_NE(gone.status, 0) << "level 50 was not installed";
    EXPECT_NE(gone.out.find("zorvane --help lists the scene names"), std::string::npos) << gone.out;
    EXPECT_FALSE(fs::exists(root_ / "x.png"));
    Outcome check = Game("check-levels 50");
    EXPECT_NE(check.status, 0);
    EXPECT_NE(check.out.find("there is no level 50; the game has 49 levels: 1 to 49"),
              std::string::npos)
        << check.out;
    Outcome window = Game("--frames 1");
    EXPECT_NE(window.status, 0);
    EXPECT_NE(window.out.find("no display: set DISPLAY, or use --headless / screenshot"),
              std::string::npos)
        << window.out;
}

}  // namespace
