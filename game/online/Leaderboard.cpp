#include "game/online/Leaderboard.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace zv {

Ref<Leaderboard> Leaderboard::instance;

void Leaderboard::Awake() {
    instance = this;
    if (!gameObject()->transform().parent()) gameObject()->world().DontDestroyOnLoad(gameObject());
}

void Leaderboard::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void Leaderboard::ResetCamera() {}

void Leaderboard::ShowInternetMessage() {
    Log::Print("no internet connection");
}

std::string Leaderboard::CalculateIntToStringTime(int time) {
    const int minutes = time / 10000;
    const int seconds = (time / 100) % 100;
    const int hundredths = time % 100;
    auto twoDigits = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return std::to_string(minutes) + ":" + twoDigits(seconds) + ":" + twoDigits(hundredths);
}

}  // namespace zv
