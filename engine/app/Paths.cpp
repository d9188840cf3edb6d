#include "engine/app/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace zv {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeDir() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // No $HOME (a bare service environment): ask the user database.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

/// mkdir -p, every created folder private to the user. Returns an error text, empty on success.
std::string MakeDirs(const std::string& path) {
    for (size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
        std::string part = path.substr(0, pos);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return std::strerror(errno);
        }
        if (pos == std::string::npos) break;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "not a folder";
    return "";
}

}  // namespace

std::string Paths::DataDir() {
    std::string dir = Env("ZORVANE_DATA_DIR");
    if (dir.empty()) {
        // Relative values of XDG_DATA_HOME are to be ignored, like unset ones.
        std::string xdg = Env("XDG_DATA_HOME");
        while (xdg.size() > 1 && xdg.ends_with('/'))
            xdg.pop_back();
        dir = xdg.starts_with('/') ? xdg + "/zorvane" : HomeDir() + "/.local/share/zorvane";
    }
    while (dir.size() > 1 && dir.ends_with('/'))
        dir.pop_back();
    if (std::string error = MakeDirs(dir); !error.empty()) {
        Log::Error("paths: cannot create the data folder " + dir + ": " + error);
    }
    return dir;
}

std::string Paths::PrefsFile() {
    return DataDir() + "/prefs.db";
}

std::string Paths::LogFile() {
    return DataDir() + "/zorvane.log";
}

std::string Paths::AssetsDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path beside = exe.parent_path().parent_path() / "share/zorvane";
    if (!ec && fs::is_directory(beside, ec)) return beside.lexically_normal().string();
#if defined(ZORVANE_BINARY_DIR) && defined(ZORVANE_SOURCE_DIR)
    // A program of the build folder (the game, the tests, the benchmarks, the tools) reads the
    // source tree's files, even with an older copy of the game installed.
    const fs::path build = fs::weakly_canonical(ZORVANE_BINARY_DIR, ec);
    const fs::path inside = exe.lexically_relative(build);
    if (!inside.empty() && *inside.begin() != "..") return ZORVANE_SOURCE_DIR "/assets";
#endif
#ifdef ZORVANE_INSTALL_DATADIR
    if (fs::is_directory(ZORVANE_INSTALL_DATADIR, ec)) return ZORVANE_INSTALL_DATADIR;
#endif
    return beside.lexically_normal().string();
}

}  // namespace zv
