/*
 * Builds the time and frame waits as predicates over the current world's clock, and logs
 * exceptions that escape a routine. Each wait fixes its goal when it is made and captures only a
 * raw world pointer and a number, as WaitUntil requires.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace zv {

// Rethrows to learn the type; after logging, the routine simply finishes and nothing reaches the
// code that resumed it.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A routine ended with an unknown exception");
    }
}

WaitUntil WaitForSeconds(float seconds) {
    World* w = World::Current();
    double target = w->time() + static_cast<double>(seconds);
    // The small tolerance keeps rounding in the summed frame times from costing an extra frame.
    return WaitUntil([w, target] { return w->time() + 1e-7 >= target; });
}

WaitUntil WaitForSecondsRealtime(float seconds) {
    World* w = World::Current();
    double target = w->unscaledTime() + static_cast<double>(seconds);
    return WaitUntil([w, target] { return w->unscaledTime() + 1e-7 >= target; });
}

WaitUntil NextFrame() {
    World* w = World::Current();
    long frame = w->frameCount();
    return WaitUntil([w, frame] { return w->frameCount() > frame; });
}

}  // namespace zv
