/*
 * Runs the ball shop on top of the stored preferences. Start numbers the skins and reads the
 * coins, stars and owned list; a skin's button then calls BigBall, which either shows a price or
 * enlarges an owned skin. UnlockBall, ChooseBall and SmallBall act on the ballNumber BigBall left
 * behind, so it has to run before them. Enlarging and shrinking are only requested here, through
 * flags on the skin's SelectBall.
 */
#include "game/menus/BallMenu.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/menus/SelectBall.h"
#include "game/menus/Shine.h"
#include "game/online/AwsManager.h"

namespace zv {

namespace {

std::string BallKey(int n) {
    return "ball" + std::to_string(n) + "Unlocked";
}

SelectBall* SkinOf(const Ref<GameObject>& obj) {
    return obj ? obj->GetComponent<SelectBall>() : nullptr;
}

void SetPressable(GameObject* skin, bool on) {
    if (Button* b = skin ? skin->GetComponent<Button>() : nullptr) b->SetInteractable(on);
}

}  // namespace

int BallMenu::CalculateToatalStars() {
    int total = 0;
    for (int n = 1; n <= 99; ++n)
        total += GamePrefs::GetInt("Level" + std::to_string(n) + "Stars");
    return total;
}

void BallMenu::Start() {
    // A skin's number is its place in `balls`, the same index BigBall takes.
    for (size_t i = 0; i < balls.size(); ++i)
        if (SelectBall* s = SkinOf(balls[i])) s->ballNumber = static_cast<int>(i);
    GamePrefs::SetInt(Constants::BALL_0_UNLOCKED, 1);
    coins = GamePrefs::GetInt(Constants::COIN_COUNT);
    stars = CalculateToatalStars();
    unlockedBalls = GamePrefs::GetString(Constants::UNLOCKED_BALLS);
}

// Copies the state to the screen each frame, so code that changes coins or buttonsActive need not
// touch the widgets.
void BallMenu::Update() {
    if (coinTotal) coinTotal->text = std::to_string(coins);
    if (starTotal) starTotal->text = std::to_string(stars);
    if (okButton) okButton->SetActive(buttonsActive);
    if (xButton) xButton->SetActive(buttonsActive);
}

void BallMenu::BigBall(int bn) {
    if (bn < 0 || bn >= static_cast<int>(balls.size())) return;
    ballNumber = bn;
    SelectBall* skin = SkinOf(balls[bn]);
    if (!skin) return;
    if (GamePrefs::GetInt(BallKey(bn)) != 1) {
        // For sale: its button was pressable, so the player can afford it.
        cost = skin->cost;
        if (unlockButton) {
            unlockButton->SetActive(true);
            if (Text* label = unlockButton->GetComponentInChildren<Text>())
                label->text = std::to_string(cost);
        }
        return;
    }
    GameObject* obj = skin->gameObject();
    if (ScrollRect* scroll = obj->GetComponentInParent<ScrollRect>()) {
        // Holds the list still and ends any leftover glide, so that scrolling does not shift the
        // position read below.
        scroll->vertical = false;
        scroll->StopMovement();
    }
    if (shine) {
        if (ParticleSystem* ps = shine->GetComponentInChildren<ParticleSystem>()) ps->Stop();
        shine->SetActive(false);
    }
    Vec3 p = obj->transform().position();
    // Taken before scaleUp is raised, as the place the skin had when it was pressed.
    skin->initialPosition = {p.x, p.y};
    // Drawn over every other skin while it is enlarged.
    obj->transform().SetAsLastSibling();
    skin->scaleUp = true;
    // Undone by SetAllPressable, which both ChooseBall and SmallBall call.
    for (auto& other : balls)
        if (other && other.get() != obj) SetPressable(other.get(), false);
}

void BallMenu::UnlockBall() {
    // Relies on the cost and ballNumber of the last offer: 100 coins and a cost of 30 leave 70.
    coins -= cost;
    GamePrefs::SetInt(Constants::COIN_COUNT, coins);
    GamePrefs::SetInt(BallKey(ballNumber), 1);
    if (unlockButton) unlockButton->SetActive(false);
    // Each number ends in a dot, so adding 3 and then 12 to an empty list gives "3.12.".
    unlockedBalls += std::to_string(ballNumber) + ".";
    GamePrefs::SetString(Constants::UNLOCKED_BALLS, unlockedBalls);
    // Comes after the coins, the ball's flag and the list are written, so one checkpoint follows
    // all three.
    GamePrefs::Checkpoint();
    AwsManager* aws = AwsManager::instance.get();
    if (aws && aws->fbConnected) aws->UpdateAwsBallsAndCoins();
}

void BallMenu::SetAllPressable() {
    for (auto& b : balls)
        SetPressable(b.get(), true);
}

void BallMenu::ChooseBall() {
    if (ballNumber < 0 || ballNumber >= static_cast<int>(balls.size())) return;
    if (SelectBall* skin = SkinOf(balls[ballNumber])) {
        GamePrefs::SetString(Constants::SELECTED_BALL_SPRITE, skin->spritePath);
        skin->scaleDown = true;
    }
    SetAllPressable();
}

void BallMenu::SmallBall() {
    if (ballNumber < 0 || ballNumber >= static_cast<int>(balls.size())) return;
    if (SelectBall* skin = SkinOf(balls[ballNumber])) skin->scaleDown = true;
    SetAllPressable();
}

void BallMenu::LoadMainMenu() {
    if (shine) shine->SetActive(false);
    StartRoutine(LoadingMainMenu());
}

Routine BallMenu::LoadingMainMenu() {
    if (loadingAnim) loadingAnim->SetTrigger("end");
    // Gives the transition time to play before the scene is replaced.
    co_await WaitForSeconds(1.5f);
    gameObject()->world().LoadScene(Constants::MAIN_MENU_SCENE);
}

}  // namespace zv
