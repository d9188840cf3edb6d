#pragma once
#include <memory>

namespace zv {

class Sprite;

/// The pictures of the game's own house adverts, drawn once with cairo: a banner and the frames
/// of the rewarded video. They advertise the game itself.
class HouseAdArt {
  public:
    /// The banner, `width` x `height` canvas units.
    static std::shared_ptr<Sprite> Banner(float width, float height);
    /// The video's full-screen backdrop (1080 x 1920): sky, title card and board.
    static std::shared_ptr<Sprite> VideoBackdrop();
    /// The glossy ball that bounces through the video.
    static std::shared_ptr<Sprite> Ball();
    /// The round close button.
    static std::shared_ptr<Sprite> CloseButton();
    /// A rounded pill (countdown, captions), white: tinted by its image colour.
    static std::shared_ptr<Sprite> Pill();
    /// The card shown when the reward is earned.
    static std::shared_ptr<Sprite> RewardCard();
};

}  // namespace zv
