/*
 * Routes each preference call either to a scratch map or to a real store. A read tries the scratch
 * first and falls back to the store; a write goes to just one of them, chosen by whether a Scratch
 * lives on the calling thread.
 */
#include "game/base/GamePrefs.h"

#include <map>
#include <variant>

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

namespace zv {

namespace {
Prefs& Store() {
    if (World* w = World::Current())
        if (Prefs* p = w->Service<Prefs>()) return *p;
    // Shared by all threads, whereas the scratch layer below is one per thread.
    static Prefs memory;  // no engine: a store that lives in memory only
    return memory;
}

// The scratch layer: how many Scratch objects live, and what was set while one did.
using Value = std::variant<int, float, std::string>;
struct Layer {
    // A count, not a flag, so that Scratch objects can nest.
    int depth = 0;
    std::map<std::string, Value> values;
};
Layer& Scratched() {
    thread_local Layer layer;
    return layer;
}
// Null means "ask the store": no Scratch lives, the key was not set, or it was set with another
// type. After a scratch SetInt, GetFloat on that key reads the store.
template <class T>
const T* ScratchValue(const std::string& key) {
    const Layer& l = Scratched();
    if (l.depth == 0) return nullptr;
    auto it = l.values.find(key);
    return it == l.values.end() ? nullptr : std::get_if<T>(&it->second);
}
// False means nothing was kept and the caller must write to the store.
template <class T>
bool SetScratch(const std::string& key, const T& value) {
    Layer& l = Scratched();
    if (l.depth == 0) return false;
    l.values[key] = value;
    return true;
}
}  // namespace

GamePrefs::Scratch::Scratch() {
    ++Scratched().depth;
}
GamePrefs::Scratch::~Scratch() {
    // Only the outermost Scratch discards the values; going from 2 to 1 keeps them.
    if (--Scratched().depth == 0) Scratched().values.clear();
}
bool GamePrefs::Scratch::Active() {
    return Scratched().depth > 0;
}

int GamePrefs::GetInt(const std::string& key, int def) {
    if (const int* v = ScratchValue<int>(key)) return *v;
    return Store().GetInt(key, def);
}
float GamePrefs::GetFloat(const std::string& key, float def) {
    if (const float* v = ScratchValue<float>(key)) return *v;
    return Store().GetFloat(key, def);
}
std::string GamePrefs::GetString(const std::string& key, const std::string& def) {
    if (const std::string* v = ScratchValue<std::string>(key)) return *v;
    return Store().GetString(key, def);
}
bool GamePrefs::HasKey(const std::string& key) {
    const Layer& l = Scratched();
    // Unlike the getters, this ignores the type of a scratch value.
    return (l.depth > 0 && l.values.count(key)) || Store().HasKey(key);
}
void GamePrefs::SetInt(const std::string& key, int value) {
    if (!SetScratch(key, value)) Store().SetInt(key, value);
}
void GamePrefs::SetFloat(const std::string& key, float value) {
    if (!SetScratch(key, value)) Store().SetFloat(key, value);
}
void GamePrefs::SetString(const std::string& key, const std::string& value) {
    if (!SetScratch(key, value)) Store().SetString(key, value);
}
void GamePrefs::Checkpoint() {
    if (!Scratch::Active()) Store().Checkpoint();
}
void GamePrefs::Backup() {
    if (!Scratch::Active()) Store().Backup();
}

}  // namespace zv
