#include "game/base/GamePrefs.h"

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

namespace zv {

namespace {
Prefs& Store() {
    if (World* w = World::Current())
        if (Prefs* p = w->Service<Prefs>()) return *p;
    static Prefs memory;  // no engine: a store that lives in memory only
    return memory;
}
}  // namespace

int GamePrefs::GetInt(const std::string& key, int def) {
    return Store().GetInt(key, def);
}
float GamePrefs::GetFloat(const std::string& key, float def) {
    return Store().GetFloat(key, def);
}
std::string GamePrefs::GetString(const std::string& key, const std::string& def) {
    return Store().GetString(key, def);
}
bool GamePrefs::HasKey(const std::string& key) {
    return Store().HasKey(key);
}
void GamePrefs::SetInt(const std::string& key, int value) {
    Store().SetInt(key, value);
}
void GamePrefs::SetFloat(const std::string& key, float value) {
    Store().SetFloat(key, value);
}
void GamePrefs::SetString(const std::string& key, const std::string& value) {
    Store().SetString(key, value);
}
void GamePrefs::Checkpoint() {
    Store().Checkpoint();
}
void GamePrefs::Backup() {
    Store().Backup();
}

}  // namespace zv
