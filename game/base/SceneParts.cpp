/*
 * Keeps one table from part name to builder function for the whole program: Register fills it, and
 * Build runs the entry it finds.
 */
#include "game/base/SceneParts.h"

#include <map>

#include "engine/core/Log.h"

namespace zv {

namespace {

// The map is made on first use, so a static initialiser in another source file can register before
// this one's statics are set up.
std::map<std::string, SceneParts::Builder>& Builders() {
    static std::map<std::string, SceneParts::Builder> builders;
    return builders;
}

}  // namespace

int SceneParts::Register(const std::string& name, Builder builder) {
    // Registering a name again replaces its earlier builder.
    Builders()[name] = std::move(builder);
    return 0;
}

GameObject* SceneParts::Build(const std::string& name, Transform* parent) {
    auto it = Builders().find(name);
    if (it == Builders().end()) {
        Log::Print("No scene part named \"" + name + "\" is registered; the scene goes without it");
        return nullptr;
    }
    return it->second(parent);
}

}  // namespace zv
