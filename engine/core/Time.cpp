/*
 * Forwards each clock call to whichever world is current at that moment, so a World must be alive;
 * nothing is stored here, and changing the current world changes the clock.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace zv {

float Time::deltaTime() {
    return World::Current()->deltaTime();
}
float Time::unscaledDeltaTime() {
    return World::Current()->unscaledDeltaTime();
}
double Time::time() {
    return World::Current()->time();
}
double Time::unscaledTime() {
    return World::Current()->unscaledTime();
}
float Time::timeScale() {
    return World::Current()->timeScale();
}
void Time::SetTimeScale(float scale) {
    World::Current()->SetTimeScale(scale);
}
long Time::frameCount() {
    return World::Current()->frameCount();
}

}  // namespace zv
