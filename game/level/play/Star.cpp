/*
 * Plays the result stars one after another through operations registered by name. StarTwo and
 * StarThree either trigger the next star's animation or, when that star was not earned, end the
 * chain by showing the buttons. ButtonsActive shows them too, after offering a gift.
 */
#include "game/level/play/Star.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "game/base/GameEvents.h"
#include "game/base/GameSounds.h"
#include "game/level/play/WinStars.h"

namespace zv {

namespace {

void Show(const Ref<GameObject>& obj) {
    if (obj) obj->SetActive(true);
}

}  // namespace

void Star::Awake() {
    // The strings are what callers use to reach these methods, so a name changed here must change
    // there as well.
    RegisterOperation("GoldStar", [this] { GoldStar(); });
    RegisterOperation("StarTwo", [this] { StarTwo(); });
    RegisterOperation("StarThree", [this] { StarThree(); });
    RegisterOperation("ButtonsActive", [this] { ButtonsActive(); });
    RegisterOperation("Star1Sound", [this] { Star1Sound(); });
    RegisterOperation("Star2Sound", [this] { Star2Sound(); });
    RegisterOperation("Star3Sound", [this] { Star3Sound(); });
}

void Star::GoldStar() {
    if (auto* img = gameObject()->GetComponent<Image>()) img->sprite = goldStar;
}

void Star::StarTwo() {
    WinStars* ws = winStars ? winStars->GetComponent<WinStars>() : nullptr;
    // A missing WinStars counts as a star not earned, so the buttons still appear.
    if (ws && ws->twoStar) {
        if (star2Anim) star2Anim->SetTrigger("gold");
    } else {
        ShowButtons();
    }
}

void Star::StarThree() {
    WinStars* ws = winStars ? winStars->GetComponent<WinStars>() : nullptr;
    if (ws && ws->threeStar) {
        if (star3Anim) star3Anim->SetTrigger("gold");
    } else {
        ShowButtons();
    }
}

void Star::ButtonsActive() {
    // The gift belongs to this path alone; StarTwo and StarThree end the chain through ShowButtons
    // directly and send no offer.
    GameEvent<events::GiftOffered>::Send({});
    ShowButtons();
}

void Star::ShowButtons() {
    Show(menuButton);
    Show(nextButton);
    WinStars* ws = winStars ? winStars->GetComponent<WinStars>() : nullptr;
    // The first level's result never offers a replay.
    if (!ws || ws->levelCount != 1) Show(replayButton);
}

void Star::Star1Sound() {
    GameSounds::Play("star1");
}

void Star::Star2Sound() {
    GameSounds::Play("star2");
}

void Star::Star3Sound() {
    GameSounds::Play("star3");
}

}  // namespace zv
