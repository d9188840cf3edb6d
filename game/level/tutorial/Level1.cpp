/*
 * Plays a scripted demonstration by moving a hand and one bumper a little each frame. Start spawns
 * the bumper, then Update walks through four stages held as flags: rise to the bumper, carry it to
 * the target, travel to the Go button, and call Gameplay's CalculateScroll. The stages are
 * separate tests in order, so one that ends hands over to the next within the same frame. After
 * the last, Update only keeps the buttons hidden and the star limit set.
 */
#include "game/level/tutorial/Level1.h"

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/base/Constants.h"
#include "game/base/GameEvents.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/WinStars.h"

namespace zv {

namespace {

constexpr int kBumperDrawIndex = 7;

Gameplay* ControllerOf(const Ref<GameObject>& obj) {
    return obj ? obj->GetComponent<Gameplay>() : nullptr;
}

void Hide(const Ref<GameObject>& obj) {
    if (obj) obj->SetActive(false);
}

}  // namespace

void Level1::Awake() {
    targetPosition = {3.3f, 2.4f, 0};
    bumperPosition = {0, 0, 0};
    if (goButton) goButtonPosition = goButton->transform().position();
}

void Level1::Start() {
    // The tutorial plays the level, not the player: a record played back plays it again.
    ScriptedPlay scripted;
    if (Gameplay* g = ControllerOf(gameplay)) g->SpawnBumper(bumperPosition);
    // Found by its tag, so the spawn has to come first.
    bumper = gameObject()->world().FindWithTag(Constants::BUMPER_TAG);
    if (bumper) bumper->transform().SetSiblingIndex(kBumperDrawIndex);
}

void Level1::ShowHand(const std::shared_ptr<Sprite>& sprite) {
    if (!hand) return;
    if (auto* img = hand->GetComponent<Image>()) img->sprite = sprite;
}

void Level1::Update() {
    Gameplay* g = ControllerOf(gameplay);
    // Repeated every frame, so a button shown again in between does not stay.
    if (g) {
        Hide(g->bumperButton);
        Hide(g->boostButton);
        Hide(g->fastReplay);
    }
    if (winStar)
        if (auto* ws = winStar->GetComponent<WinStars>()) ws->bumpersForTreeStar = threeStarBumper;
    if (!hand) return;

    Transform& h = hand->transform();
    const Vec3 at = h.position();
    positionX = at.x;
    positionY = at.y;
    // The distance for this frame: at speed 5 and 1/60 s, about 0.083 units on each axis.
    const float step = moveSpeed * gameObject()->world().deltaTime();
    auto moveHand = [&](float dx, float dy) {
        positionX += dx;
        positionY += dy;
        h.SetPosition({positionX, positionY, at.z});
    };
    auto moveBumper = [&](float dx, float dy) {
        if (!bumper) return;
        Vec3 b = bumper->transform().position();
        bumper->transform().SetPosition({b.x + dx, b.y + dy, b.z});
    };

    if (move1) {
        if (positionY < 0) {
            moveHand(0, step);
        } else {
            ShowHand(hand2);
            move1 = false;
            move2 = true;
        }
    }
    if (move2) {
        // Height alone ends this stage: at speed 5 the climb from 0 to 2.4 takes about 0.48 s,
        // however far across the hand has come.
        if (positionY < targetPosition.y) {
            moveHand(0, step);
            moveBumper(0, step);
        } else {
            ShowHand(hand1);
            move2 = false;
            move3 = true;
        }
        if (positionX < targetPosition.x) {
            moveHand(step, 0);
            moveBumper(step, 0);
        }
    }
    if (move3) {
        if (positionY > goButtonPosition.y) {
            moveHand(0, -step);
        } else {
            ShowHand(hand2);
            move3 = false;
            move4 = true;
        }
        if (positionX > goButtonPosition.x) moveHand(-step, 0);
    }
    if (move4) {
        // The frame steps can leave the bumper beside the target, so it is put there exactly
        // before the run.
        if (bumper) bumper->transform().SetPosition(targetPosition);
        ShowHand(hand2);
        ScriptedPlay scripted;
        if (g) g->CalculateScroll();
        hand->SetActive(false);
        move4 = false;
    }
}

}  // namespace zv
