/*
 * Swaps the picture of the Image on its own object for a random one, through an operation
 * registered by name in Awake.
 */
#include "game/menus/BallButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/Image.h"

namespace zv {

void BallButton::Awake() {
    RegisterOperation("ChangeBallImage", [this] { ChangeBallImage(); });
}

void BallButton::ChangeBallImage() {
    // An empty list leaves no index to draw.
    if (ballImages.empty()) return;
    int i = Random::Range(0, static_cast<int>(ballImages.size()));
    if (Image* img = gameObject()->GetComponent<Image>()) img->sprite = ballImages[i];
}

}  // namespace zv
