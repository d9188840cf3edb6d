/*
 * Forwards each preference call to the store that Store() picks at that moment: the current
 * world's Prefs service, or a fallback in memory. Nothing is cached between calls.
 */
#include "game/core/PlayerPrefs.h"

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

namespace zv {

namespace {
Prefs& Store() {
    // Looked up every time because the world can change; values written to the fallback are not
    // carried over to a service that appears later.
    if (World* w = World::Current())
        if (Prefs* p = w->Service<Prefs>()) return *p;
    // Static, so that a value set by one call is still there for the next.
    static Prefs memory;  // no engine: a store that lives in memory only
    return memory;
}
}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int def) {
    return Store().GetInt(key, def);
}
float PlayerPrefs::GetFloat(const std::string& key, float def) {
    return Store().GetFloat(key, def);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    return Store().GetString(key, def);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    return Store().HasKey(key);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    Store().SetInt(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Store().SetFloat(key, value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Store().SetString(key, value);
}
void PlayerPrefs::Checkpoint() {
    Store().Checkpoint();
}
void PlayerPrefs::Backup() {
    Store().Backup();
}

}  // namespace zv
