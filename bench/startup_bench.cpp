// Start-up of the real zorvane binary, from exec to its first picture: in a window (under an
// Xvfb of its own, with SDL's dummy audio driver), headless (its first frame run) and for a
// screenshot of Level31 (the PNG written). The game says when it got there by writing a line to
// the descriptor named in ZORVANE_FIRST_PICTURE_FD. Also the peak resident memory of a headless
// run, of that screenshot and of a window run, and the peak of the window run's heap (under
// heaptrack, when it is installed). No run touches the caller's display, data folder or audio
// device: each series of runs has a data folder of its own, made by one run of its kind before
// the timed ones, as a player's folder is made by the first start (startup_first_ms: the window
// with an empty data folder each time).
//
// Prints as its last lines, medians in milliseconds and peaks in MiB:
//   startup_ms, startup_first_ms, startup_headless_ms, startup_screenshot_ms,
//   peak_rss_headless_mb, peak_rss_screenshot_mb, peak_rss_window_mb, heap_peak_window_mb
// A figure that could not be taken prints as -1, with a note why.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kReadyFd = 100;  // the descriptor the game announces its first picture on
constexpr int kRuns = 9;

std::vector<std::string> gNotes;

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

/// An empty folder of its own, removed with it.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "zv-startup-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

/// The caller's environment without what could reach its display, data or settings, plus
/// `extra`.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
            v.starts_with("ZORVANE_") || v.starts_with("SDL_") || v.starts_with("XDG_DATA_HOME="))
            continue;
        env.push_back(v);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            std::optional<std::pair<int, int>> dupFd) {
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (dupFd) posix_spawn_file_actions_adddup2(&actions, dupFd->first, dupFd->second);
    // A group of its own, so that a run that hangs can be stopped with everything it started.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

/// Reads from `fd` until a line or its end, for at most `timeoutMs`. True when a line came.
bool ReadLine(int fd, int timeoutMs, std::string* line) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[64];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        line->append(buf, static_cast<size_t>(n));
        if (line->find('\n') != std::string::npos) return true;
    }
}

/// An X server of the run's own, on a display number it picks itself.
class Xvfb {
  public:
    Xvfb() {
        if (!OnPath("Xvfb")) return;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        constexpr int kDisplayFd = 101;
        pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(kDisplayFd), "-screen", "0",
                      "800x1100x24", "-nolisten", "tcp"},
                     Environment({}), std::make_pair(fds[1], kDisplayFd));
        close(fds[1]);
        std::string line;
        if (pid_ > 0 && ReadLine(fds[0], 10000, &line))
            display_ = ":" + line.substr(0, line.find('\n'));
        close(fds[0]);
    }
    ~Xvfb() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Run {
    double firstPictureMs = -1;  ///< -1: never announced
    double peakRssMiB = -1;
    bool exitedCleanly = false;
};

/// Runs the game once with `args` (after the binary) and the data folder `folder`, or an empty
/// one of its own.
Run RunGame(const std::vector<std::string>& args, const std::string& display,
            const std::vector<std::string>& wrapper = {}, const fs::path& folder = {}) {
    Run run;
    TempDir empty;
    const fs::path data = folder.empty() ? empty.path : folder;
    int fds[2];
    if (data.empty() || pipe2(fds, O_CLOEXEC) != 0) return run;
    std::vector<std::string> argv = wrapper;
    argv.push_back(ZORVANE_BINARY);
    for (std::string a : args) {
        if (const size_t at = a.find("{data}"); at != std::string::npos)
            a.replace(at, 6, data.string());
        argv.push_back(a);
    }
    std::vector<std::string> extra = {"ZORVANE_DATA_DIR=" + data.string(), "SDL_AUDIODRIVER=dummy",
                                      "ZORVANE_FIRST_PICTURE_FD=" + std::to_string(kReadyFd)};
    if (!display.empty()) extra.push_back("DISPLAY=" + display);
    const auto t0 = Clock::now();
    const pid_t pid = Spawn(argv, Environment(extra), std::make_pair(fds[1], kReadyFd));
    close(fds[1]);
    if (pid <= 0) {
        close(fds[0]);
        return run;
    }
    std::string line;
    if (ReadLine(fds[0], 60000, &line))
        run.firstPictureMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (run.firstPictureMs < 0) kill(-pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
    run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// What a figure is taken from.
const std::vector<std::string> kWindow = {"--frames", "1"};
const std::vector<std::string> kHeadless = {"--headless", "--frames", "1"};
const std::vector<std::string> kScreenshot = {"screenshot", "{data}/shot.png", "--scene",
                                              "Level31",    "--frames",        "1"};
// Long enough to go through the loading scene into the busiest level and for every clip the
// window holds to be synthesised.
const std::vector<std::string> kWindowSession = {"--scene", "Level31", "--frames", "300"};
const std::vector<std::string> kHeadlessSession = {"--headless", "--frames", "600"};

Xvfb* gXvfb = nullptr;
std::map<std::string, std::vector<double>> gStartups;

void BM_Startup(benchmark::State& state, const char* figure, const std::vector<std::string>* args,
                bool window, bool emptyFolder) {
    if (window && (!gXvfb || gXvfb->display().empty())) {
        state.SkipWithError("no Xvfb");
        return;
    }
    const std::string display = window ? gXvfb->display() : "";
    TempDir kept;
    if (!emptyFolder) RunGame(*args, display, {}, kept.path);  // the first start makes the folder
    for (auto _ : state) {
        const Run run = RunGame(*args, display, {}, emptyFolder ? fs::path() : kept.path);
        if (run.firstPictureMs < 0) {
            state.SkipWithError("the game showed no picture");
            return;
        }
        gStartups[figure].push_back(run.firstPictureMs);
        state.SetIterationTime(run.firstPictureMs / 1000);
    }
}
BENCHMARK_CAPTURE(BM_Startup, window, "startup_ms", &kWindow, true, false)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, window_first, "startup_first_ms", &kWindow, true, true)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, headless, "startup_headless_ms", &kHeadless, false, false)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, screenshot, "startup_screenshot_ms", &kScreenshot, false, false)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);

double PeakRss(const std::vector<std::string>& args, const std::string& display) {
    double peak = -1;
    for (int i = 0; i < 3; ++i) {
        const Run run = RunGame(args, display);
        if (!run.exitedCleanly) return -1;
        peak = std::max(peak, run.peakRssMiB);
    }
    return peak;
}

/// The peak of the game's heap over a window session, as heaptrack counts it, in MiB.
double WindowHeapPeak(const std::string& display) {
    if (!OnPath("heaptrack") || !OnPath("heaptrack_print")) {
        gNotes.push_back("heaptrack is not installed: no heap figure");
        return -1;
    }
    TempDir out;
    const Run run =
        RunGame(kWindowSession, display, {"heaptrack", "-o", (out.path / "heap").string()});
    if (!run.exitedCleanly) {
        gNotes.push_back("the window run under heaptrack did not end cleanly: no heap figure");
        return -1;
    }
    for (const auto& f : fs::directory_iterator(out.path)) {
        const std::string cmd = "heaptrack_print '" + f.path().string() + "' 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) continue;
        char buf[512];
        double mb = -1;
        const char* key = "peak heap memory consumption: ";
        while (fgets(buf, sizeof buf, p))
            if (const char* at = std::strstr(buf, key)) {
                char unit = 'B';
                double v = 0;
                if (std::sscanf(at + std::strlen(key), "%lf%c", &v, &unit) == 2) {
                    // heaptrack counts in powers of 1000.
                    const double scale = unit == 'K'   ? 1e3
                                         : unit == 'M' ? 1e6
                                         : unit == 'G' ? 1e9
                                                       : 1;
                    mb = v * scale / (1024.0 * 1024.0);
                }
            }
        pclose(p);
        if (mb >= 0) return mb;
    }
    gNotes.push_back("heaptrack_print gave no peak: no heap figure");
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Xvfb xvfb;
    gXvfb = &xvfb;
    if (xvfb.display().empty()) gNotes.push_back("Xvfb did not start: no window figures");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const std::string& display = xvfb.display();
    const double rssHeadless = PeakRss(kHeadlessSession, "");
    const double rssScreenshot = PeakRss(kScreenshot, "");
    const double rssWindow = display.empty() ? -1 : PeakRss(kWindowSession, display);
    const double heapWindow = display.empty() ? -1 : WindowHeapPeak(display);

    for (const std::string& note : gNotes)
        std::printf("note: %s\n", note.c_str());
    std::printf("startup_ms=%.1f\n", Median(gStartups["startup_ms"]));
    std::printf("startup_first_ms=%.1f\n", Median(gStartups["startup_first_ms"]));
    std::printf("startup_headless_ms=%.1f\n", Median(gStartups["startup_headless_ms"]));
    std::printf("startup_screenshot_ms=%.1f\n", Median(gStartups["startup_screenshot_ms"]));
    std::printf("peak_rss_headless_mb=%.1f\n", rssHeadless);
    std::printf("peak_rss_screenshot_mb=%.1f\n", rssScreenshot);
    std::printf("peak_rss_window_mb=%.1f\n", rssWindow);
    std::printf("heap_peak_window_mb=%.1f\n", heapWindow);
    std::fflush(stdout);
    return 0;
}
