#include "engine/core/Log.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <new>
#include <thread>

namespace zv {

namespace {

// Past this many bytes waiting, the lines go out at once.
constexpr size_t kMaxPending = 64 * 1024;
constexpr auto kFlushEvery = std::chrono::seconds(1);

struct LogState {
    std::mutex mutex;
    int file = -1;  // the log file's descriptor
    bool quiet = false;
    std::vector<Log::Capture*> captures;
    // Printed, not yet passed on.
    std::string toStderr, toFile;
    // After the exit flush every line goes out at once: objects destroyed later may print.
    bool direct = false;
    // The flusher passes lines on a second after the first of them was printed. It lives in
    // `flusherStorage`: a forked child, which has no such thread, forgets it without a trace.
    std::condition_variable wake;
    std::thread* flusher = nullptr;
    alignas(std::thread) unsigned char flusherStorage[sizeof(std::thread)];
    bool stopping = false;
};

// Never destroyed, so that lines printed while the process takes itself apart still go out.
LogState& State() {
    static LogState* state = new LogState;
    return *state;
}

// Writes all of `data` that the descriptor takes; safe in a signal handler.
void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

bool Pending(const LogState& s) {
    return !s.toStderr.empty() || !s.toFile.empty();
}

// With the mutex held. Allocates nothing, so the crash paths use it too.
void FlushLocked(LogState& s) {
    if (!s.toStderr.empty()) WriteAll(STDERR_FILENO, s.toStderr.data(), s.toStderr.size());
    if (!s.toFile.empty() && s.file >= 0) WriteAll(s.file, s.toFile.data(), s.toFile.size());
    s.toStderr.clear();
    s.toFile.clear();
}

// Flushes unless the mutex is taken: a process dying inside Print keeps what it cannot reach.
void FlushIfFree() {
    LogState& s = State();
    if (!s.mutex.try_lock()) return;
    FlushLocked(s);
    s.mutex.unlock();
}

void FlusherLoop(LogState* s) {
    std::unique_lock lock(s->mutex);
    while (!s->stopping) {
        s->wake.wait(lock, [s] { return s->stopping || Pending(*s); });
        s->wake.wait_for(lock, kFlushEvery, [s] { return s->stopping; });
        FlushLocked(*s);
    }
}

void FlushAtExit() {
    LogState& s = State();
    std::thread* flusher = nullptr;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        std::swap(flusher, s.flusher);
    }
    s.wake.notify_all();
    if (flusher) {
        flusher->join();
        flusher->~thread();
    }
    std::lock_guard lock(s.mutex);
    FlushLocked(s);
    s.direct = true;
}

// A forked child shares the parent's pending lines (the parent passes them on) but not its
// flusher thread; the mutex is held across the fork so that it is whole on both sides.
void BeforeFork() {
    State().mutex.lock();
}
void AfterForkInParent() {
    State().mutex.unlock();
}
void AfterForkInChild() {
    LogState& s = State();
    s.toStderr.clear();
    s.toFile.clear();
    s.flusher = nullptr;                      // the parent's thread; there is none here
    new (&s.wake) std::condition_variable();  // the parent's waiter does not exist here
    s.mutex.unlock();
}

// The faults and aborts after which a dying process still passes its lines on.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previousAction[std::size(kFatalSignals)];
std::terminate_handler g_previousTerminate = nullptr;

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    FlushIfFree();
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == sig) sigaction(sig, &g_previousAction[i], nullptr);
    // A fault comes again when its instruction runs again, now to the handler that was there
    // before (a sanitizer's, or the default); an abort or a sent signal is raised again.
    if (sig == SIGABRT || info->si_code <= 0) raise(sig);
}

[[noreturn]] void OnTerminate() {
    FlushIfFree();
    if (g_previousTerminate) g_previousTerminate();
    std::abort();
}

// Once, with the first line that waits: the flusher, and the flush at exit, after a fork, at a
// fault, at an abort and at std::terminate.
void StartFlushing(LogState& s) {
    static bool installed = false;
    if (!installed) {
        installed = true;
        std::atexit(FlushAtExit);
        pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
        for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
            struct sigaction action {};
            action.sa_sigaction = OnFatalSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            sigaction(kFatalSignals[i], &action, &g_previousAction[i]);
        }
        g_previousTerminate = std::set_terminate(OnTerminate);
    }
    s.flusher = new (s.flusherStorage) std::thread(FlusherLoop, &s);
}

void Emit(LogState& s, std::string_view line) {
    const bool wasPending = Pending(s);
    if (!s.quiet) {
        s.toStderr.append(line);
        s.toStderr.push_back('\n');
    }
    if (s.file >= 0) {
        s.toFile.append(line);
        s.toFile.push_back('\n');
    }
    if (!Pending(s)) return;
    if (s.direct || s.toStderr.size() + s.toFile.size() > kMaxPending) {
        FlushLocked(s);
    } else if (!wasPending) {
        if (!s.flusher) StartFlushing(s);
        s.wake.notify_one();
    }
}

}  // namespace

void Log::ToCaptures(const std::vector<Capture*>& captures, std::string_view line) {
    for (Capture* c : captures) {
        std::lock_guard clock(c->mutex_);
        c->lines_.emplace_back(line);
    }
}

void Log::Print(std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    Emit(s, line);
    ToCaptures(s.captures, line);
}

void Log::Error(std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    Emit(s, line);
    ToCaptures(s.captures, line);
    FlushLocked(s);
}

void Log::Flush() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    FlushLocked(s);
}

void Log::OpenFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    FlushLocked(s);
    if (s.file >= 0) ::close(s.file);
    s.file =
        path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
}

void Log::SetQuiet(bool quiet) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

bool Log::Quiet() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.quiet;
}

Log::Capture::Capture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

Log::Capture::~Capture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

std::vector<std::string> Log::Capture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool Log::Capture::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

int Log::Capture::Count(std::string_view line) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

void Log::Capture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace zv
