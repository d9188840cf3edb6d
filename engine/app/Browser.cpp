#include "engine/app/Browser.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/core/Log.h"

extern char** environ;

namespace zv {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

/// An http(s) address with a host and no control characters.
bool IsWebAddress(std::string_view url) {
    size_t scheme = StartsWithNoCase(url, "https://")  ? 8
                    : StartsWithNoCase(url, "http://") ? 7
                                                       : 0;
    if (scheme == 0 || scheme == url.size() ||
        std::string_view("/?#").find(url[scheme]) != std::string_view::npos) {
        return false;
    }
    for (char c : url) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return true;
}

/// A refused address for the log: its scheme only, since the rest may be anything (a line break
/// included).
std::string Describe(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 16) return "an address";
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return "an address";
        }
        scheme += c;
    }
    return "a " + scheme + ": address";
}

/// The program's file: a name with a slash as is, else the first executable match on $PATH.
/// Resolved before forking, so that the child only calls what is safe after fork.
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* env = std::getenv("PATH");
    std::string_view path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = path.find(':');
        std::string dir(path.substr(0, colon));
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) return "";
        path.remove_prefix(colon + 1);
    }
}

}  // namespace

bool Browser::OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Print("browser: refused " + Describe(url) +
                   "; only well-formed http and https addresses are opened");
        return false;
    }
    const char* chosen = std::getenv("ZORVANE_BROWSER");
    std::string name = chosen && *chosen ? chosen : "xdg-open";
    std::string program = FindProgram(name);
    if (program.empty()) {
        Log::Print("browser: cannot find " + name + " to open a web address");
        return false;
    }

    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        Log::Print(std::string("browser: cannot start ") + name + ": " + std::strerror(errno));
        return false;
    }
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};

    // Fork twice: the middle child exits at once and is reaped here, so the browser is adopted
    // by init and never lingers as our zombie, and we never wait for it.
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        pid_t grandchild = fork();
        if (grandchild == 0) {
            setsid();
            signal(SIGPIPE, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execve(program.c_str(), argv, environ);
            int error = errno;
            ssize_t ignored = write(report[1], &error, sizeof error);
            (void)ignored;
            _exit(127);
        }
        if (grandchild < 0) {
            int error = errno;
            ssize_t ignored = write(report[1], &error, sizeof error);
            (void)ignored;
        }
        _exit(0);
    }
    close(report[1]);
    if (child < 0) {
        int error = errno;
        close(report[0]);
        Log::Print("browser: cannot start " + name + ": " + std::strerror(error));
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got > 0) {
        Log::Print("browser: cannot start " + name + ": " + std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace zv
