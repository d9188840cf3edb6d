#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

class Sprite;
class Text;

/// One button of the level list: its number, its stars and whether it can be played.
class LevelButton : public Behaviour {
  public:
    Ref<GameObject> star1, star2, star3;
    std::shared_ptr<Sprite> goldStar, blackStar;
    /// The face of a playable button.
    std::shared_ptr<Sprite> greenButton;
    /// The level's number as text, such as "7".
    std::string levelCount;
    Ref<Text> levelText;

    int stars() const { return starCount; }
    void Start() override;

  private:
    int starCount = 0;
    std::string status;
    std::string unlocked = "unlocked";
};

}  // namespace zv
