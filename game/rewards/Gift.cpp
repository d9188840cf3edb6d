/*
 * Runs the gift from showing to closing. OnEnable resets the tap state and sends "start"; each
 * press then moves tapCount on, and the second one draws a number that PrizeFor maps to a prize
 * and GivePrize shows and stores. The two sound methods are registered by name, so that animation
 * events can call them.
 */
#include "game/rewards/Gift.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/base/GameSounds.h"

namespace zv {

namespace {

void AddToStored(const char* key, int amount) {
    GamePrefs::SetInt(key, GamePrefs::GetInt(key) + amount);
}

}  // namespace

void Gift::Awake() {
    RegisterOperation("PlayGiftSound", [this] { PlayGiftSound(); });
    RegisterOperation("PlayStarSound", [this] { PlayStarSound(); });
}

void Gift::OnEnable() {
    if (giftCanvas) giftCanvas->FollowCamera();
    tapCount = 0;
    giftSpawned = false;
    if (auto* anim = gameObject()->GetComponent<Animator>()) anim->SetTrigger("start");
}

void Gift::OnDisable() {
    GameSounds::Stop("giftSpin");
}

void Gift::OnPointerDown(const PointerEventData&) {
    auto* anim = gameObject()->GetComponent<Animator>();
    auto trigger = [anim](const char* name) {
        // The taps still count, and the prize is still given, when there is no animator.
        if (anim) anim->SetTrigger(name);
    };
    if (tapCount == 0) {
        trigger("reveal");
        tapCount = 1;
    } else if (tapCount == 1 && !giftSpawned) {
        GameSounds::Stop("giftSpin");
        GameSounds::Play("star1");
        giftSpawned = true;
        // The image, label and stored total are all set before "gift" starts the opening. The
        // prize is therefore already banked at the second tap, and the third only closes the box.
        GivePrize(Random::Range(0, 101));
        trigger("gift");
        tapCount = 2;
    } else if (tapCount == 2 || tapCount == 1) {
        if (giftImage) giftImage->sprite = giftSprite;
        if (text) text->text.clear();
        trigger("none");
        gameObject()->SetActive(false);
    }
}

Gift::Prize Gift::PrizeFor(int r) {
    // Must come before the switch, which would send multiples of ten to the default. So 40 gives
    // 500 coins, while 50 ends in 0 too but falls through to 50 coins; 42 leaves 2 and gives
    // bombs.
    if (r == 0 || r == 10 || r == 20 || r == 30 || r == 40) return Prize::Coins500;
    switch (r % 10) {
        case 1:
            return Prize::Coins250;
        case 2:
            return Prize::Bombs;
        case 3:
            return Prize::Glasses;
        case 4:
            return Prize::BowlingBalls;
        default:
            return Prize::Coins50;
    }
}

void Gift::GivePrize(int r) {
    std::shared_ptr<Sprite> image;
    // Stands for the boost prizes, which add 2; the coin cases replace it.
    std::string label = "X 2";
    switch (PrizeFor(r)) {
        case Prize::Coins500:
            image = coinSprite, label = "500";
            AddToStored(Constants::COIN_COUNT, 500);
            break;
        case Prize::Coins250:
            image = coinSprite, label = "250";
            AddToStored(Constants::COIN_COUNT, 250);
            break;
        case Prize::Bombs:
            image = bombSprite;
            AddToStored(Constants::BOMB_BOOST_COUNT, 2);
            break;
        case Prize::Glasses:
            image = glassSprite;
            AddToStored(Constants::GLASS_BOOST_COUNT, 2);
            break;
        case Prize::BowlingBalls:
            image = bowlingBallSprite;
            AddToStored(Constants::BOWLING_BALL_BOOST_COUNT, 2);
            break;
        case Prize::Coins50:
            image = coinSprite, label = "50";
            AddToStored(Constants::COIN_COUNT, 50);
            break;
    }
    if (giftImage) giftImage->sprite = image;
    if (text) text->text = label;
    GamePrefs::Checkpoint();
}

void Gift::PlayGiftSound() {
    GameSounds::Play("giftSpin");
}

void Gift::PlayStarSound() {
    GameSounds::Play("star2");
}

}  // namespace zv
