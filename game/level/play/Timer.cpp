/*
 * Runs the level clock and stores winning times in the preferences under a key for each level.
 * Start takes the level number from WinStars and reads that level's stored time. Update turns the
 * elapsed seconds into the displayed parts, and GetTime packs those same parts at a win, so the
 * result is the time last worked out for the display.
 */
#include "game/level/play/Timer.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/level/play/WinStars.h"

namespace zv {

namespace {

std::string TimeKey(int level) {
    return "Level" + std::to_string(level) + "Time";
}

}  // namespace

std::string Timer::Format(int minutes, int seconds, int hundredths) {
    return std::to_string(minutes) + (seconds <= 9 ? ":0" : ":") + std::to_string(seconds) +
           (hundredths <= 9 ? ":0" : ":") + std::to_string(hundredths);
}

void Timer::Start() {
    WinStars* ws = winStars ? winStars->GetComponent<WinStars>() : nullptr;
    levelCount = ws ? ws->levelCount : 0;
    bestTime = GamePrefs::GetInt(TimeKey(levelCount));
    if (levelText) levelText->text = "Level " + std::to_string(levelCount);
}

void Timer::Update() {
    if (timing) time += gameObject()->world().deltaTime();
    seconds = static_cast<int>(time) % 60;
    minutes = static_cast<int>(std::floor(time / 60.f));
    // In float, as the clock has always shown it: 65.07 s reads 1:05:07.
    milliseconds = static_cast<int>(time * 100.f) % 100;
    if (timeText) timeText->text = Format(minutes, seconds, milliseconds);
}

void Timer::GetTime() {
    timing = false;
    // Two digits per field make packed times compare in the same order as the times themselves:
    // 1:05:07 gives 10507, above 0:59:99 at 5999.
    currentTime = minutes * 10000 + seconds * 100 + milliseconds;
    if (bestTime == 0) {
        GamePrefs::SetInt(TimeKey(levelCount), currentTime);
        GameEvent<events::BestTimeSet>::Send({levelCount, currentTime, true});
    } else if (currentTime < bestTime) {
        GamePrefs::SetInt(TimeKey(levelCount), currentTime);
        GameEvent<events::BestTimeSet>::Send({levelCount, currentTime, false});
    }
}

void Timer::ResetTimer() {
    time = 0;
    timing = true;
}

}  // namespace zv
