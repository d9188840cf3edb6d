/*
 * Starts a routine that waits kWait seconds, then loads the scene named by firstScene.
 */
#include "game/menus/Loader.h"

#include "engine/core/World.h"

namespace zv {

std::string Loader::firstScene = "Start";

void Loader::Start() {
    StartRoutine(OpenMenu());
}

Routine Loader::OpenMenu() {
    co_await WaitForSeconds(kWait);
    gameObject()->world().LoadScene(firstScene);
}

}  // namespace zv
