/*
 * Stops the world's time while a small menu is shown, and sets it running again on continuing or
 * on leaving for the main menu.
 */
#include "game/level/play/PauseScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "game/base/Constants.h"

namespace zv {

namespace {

void Show(const Ref<GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

}  // namespace

void PauseScript::PauseGame() {
    gameObject()->world().SetTimeScale(0);
    Show(darckBackground, true);
    Show(menuButton, true);
    Show(continueButton, true);
}

void PauseScript::Continue() {
    Show(darckBackground, false);
    Show(menuButton, false);
    Show(continueButton, false);
    gameObject()->world().SetTimeScale(1);
}

void PauseScript::MainMenu() {
    // Time has to run again before the routine starts: LeaveForMenu does not restore it, and its
    // transition and wait come before the load.
    gameObject()->world().SetTimeScale(1);
    StartRoutine(LeaveForMenu());
}

Routine PauseScript::LeaveForMenu() {
    if (anim) anim->SetTrigger("end");
    co_await WaitForSeconds(1.5f);
    gameObject()->world().LoadScene(Constants::MAIN_MENU_SCENE);
}

}  // namespace zv
