/*
 * Looks up the AudioManager instance afresh on each call, so no caller has to hold or test it.
 */
#include "game/core/GameSounds.h"

#include "game/audio/AudioManager.h"

namespace zv {

void GameSounds::Play(const std::string& name) {
    if (AudioManager* audio = AudioManager::instance) audio->Play(name);
}

void GameSounds::Stop(const std::string& name) {
    if (AudioManager* audio = AudioManager::instance) audio->Stop(name);
}

}  // namespace zv
