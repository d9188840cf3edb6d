/*
 * Forwards sound names to the two actions held for the calling thread. Connect replaces both
 * together; an empty one makes its call do nothing.
 */
#include "game/base/GameSounds.h"

namespace zv {

namespace {

struct Sink {
    GameSounds::Action play, stop;
};

Sink& TheSink() {
    thread_local Sink sink;
    return sink;
}

}  // namespace

void GameSounds::Play(const std::string& name) {
    if (const auto& play = TheSink().play) play(name);
}

void GameSounds::Stop(const std::string& name) {
    if (const auto& stop = TheSink().stop) stop(name);
}

void GameSounds::Connect(Action play, Action stop) {
    TheSink() = {std::move(play), std::move(stop)};
}

}  // namespace zv
