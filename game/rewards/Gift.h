#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {

class Canvas;
class Image;
class Sprite;
class Text;

/// The gift box offered over a three-star result. Three taps: the first reveals it, the second
/// opens it and draws a prize (coins, or two boosts of one kind, straight into the stored
/// totals), the third closes it. Its animator has the triggers "start", "reveal", "gift" and
/// "none"; its clips call PlayGiftSound and PlayStarSound.
class Gift : public Behaviour {
  public:
    /// What a draw gives.
    enum class Prize { Coins500, Coins250, Bombs, Glasses, BowlingBalls, Coins50 };

    /// The canvas that draws the gift; put on the scene's main camera each time it shows.
    Ref<Canvas> giftCanvas;
    /// The prize amount.
    Ref<Text> text;
    std::shared_ptr<Sprite> glassSprite, bombSprite, coinSprite, bowlingBallSprite;
    /// The closed gift, shown again when the gift closes.
    std::shared_ptr<Sprite> giftSprite;
    /// Shows the gift or the prize.
    Ref<Image> giftImage;

    /// The prize of a draw r from 0 to 100.
    static Prize PrizeFor(int r);
    /// Gives the prize of draw `r`: its image, its text and its amount added to the stored total.
    void GivePrize(int r);

    /// Plays "giftSpin" (the box's animation calls it).
    void PlayGiftSound();
    /// Plays "star2" (the box's animation calls it).
    void PlayStarSound();

    int taps() const { return tapCount; }
    bool prizeDrawn() const { return giftSpawned; }

    void Awake() override;
    void OnEnable() override;
    /// A gift left spinning (the scene changes) stops its loop.
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& event) override;

  private:
    int tapCount = 0;
    bool giftSpawned = false;
};

}  // namespace zv
