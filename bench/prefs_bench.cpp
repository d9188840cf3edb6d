/*
 * Times the storing of integer preferences: a hundred keys get a new value, one commit follows,
 * and the time is divided by the number of sets, so it includes a share of the commit.
 * ScratchStore owns the store and its folder. The registered benchmark and zv_bench_prefs_set_us
 * drive it alike: check Ok(), run ten untimed frames, then time the rest.
 */
#include "bench/prefs_bench.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSetsPerFrame = 100;

/// A store in a temporary folder of its own, removed again with the store.
class ScratchStore {
  public:
    ScratchStore() {
        // mkdtemp replaces the X's in its argument, so the path must sit in a writable string. On
        // failure dir_ stays empty and the destructor removes nothing.
        std::string tmpl = (fs::temp_directory_path() / "zv_prefs_bench_XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir_ = tmpl;
        prefs_.Open(dir_.empty() ? std::string() : dir_ + "/prefs.db");
        for (int k = 0; k < kSetsPerFrame; ++k)
            keys_.push_back("Level" + std::to_string(k) + "Time");
    }
    // Commits while the folder still exists. remove_all reports through ec because an exception
    // leaving a destructor would end the program.
    ~ScratchStore() {
        prefs_.CommitFrame();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    bool Ok() const { return prefs_.IsPersistent(); }

    /// One frame: every key gets a new value, then the frame commits.
    void Frame() {
        ++frame_;
        // Frame 3 gives key 7 the value 307 and frame 4 gives it 407, so a set does not repeat the
        // value already stored.
        for (int k = 0; k < kSetsPerFrame; ++k)
            prefs_.SetInt(keys_[k], frame_ * kSetsPerFrame + k);
        prefs_.CommitFrame();
    }

  private:
    std::string dir_;
    std::vector<std::string> keys_;
    zv::Prefs prefs_;
    int frame_ = 0;
};

void BM_PrefsFrameOf100Sets(benchmark::State& state) {
    ScratchStore store;
    if (!store.Ok()) {
        state.SkipWithError("cannot create a store in the temporary folder");
        return;
    }
    for (int i = 0; i < 10; ++i)
        store.Frame();  // the first frames create the rows
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        store.Frame();
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * kSetsPerFrame);
    state.counters["prefs_set_us"] =
        spent.count() / static_cast<double>(state.iterations() * kSetsPerFrame);
}
BENCHMARK(BM_PrefsFrameOf100Sets)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// Returns microseconds per set, or -1 without a persistent store. 200 frames make 20000 sets, so
// 40000 us would give 2.0.
double zv_bench_prefs_set_us() {
    ScratchStore store;
    if (!store.Ok()) return -1.0;
    for (int i = 0; i < 10; ++i)
        store.Frame();
    constexpr int kFrames = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i)
        store.Frame();
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / (kFrames * kSetsPerFrame);
}
