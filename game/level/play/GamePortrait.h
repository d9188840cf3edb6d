#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

class Text;

/// The portrait frame of the in-level panels: the level's best time and the leaderboard or
/// Facebook button.
class GamePortrait : public Behaviour {
  public:
    Ref<Text> timeText;
    Ref<GameObject> winStars;
    Ref<GameObject> leaderboardButon, facebookButton;
    int levelCount = 0;

    void OpenLeaderboard();
    void FbLogin();

    void Start() override;
    void Update() override;
};

}  // namespace zv
