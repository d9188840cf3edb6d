#include "game/core/GameSounds.h"

#if __has_include("game/audio/AudioManager.h")
#include "game/audio/AudioManager.h"
#define ZV_HAS_SOUND_REGISTRY 1
#endif

namespace zv {

void GameSounds::Play(const std::string& name) {
#ifdef ZV_HAS_SOUND_REGISTRY
    if (AudioManager* audio = AudioManager::instance) audio->Play(name);
#else
    (void)name;
#endif
}

void GameSounds::Stop(const std::string& name) {
#ifdef ZV_HAS_SOUND_REGISTRY
    if (AudioManager* audio = AudioManager::instance) audio->Stop(name);
#else
    (void)name;
#endif
}

}  // namespace zv
