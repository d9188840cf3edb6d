#pragma once

/// Times frames of 100 SetInt calls on distinct keys, each frame followed by its CommitFrame,
/// on a store in a fresh temporary folder. Returns microseconds per set, the commit included.
double zv_bench_prefs_set_us();
