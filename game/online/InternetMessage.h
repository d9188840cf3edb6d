#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

class Image;
class Text;

/// The leaderboard window's no-connection message: it stands fully opaque for 2 seconds, then
/// fades by 0.05 a frame and, once all but gone, takes the waiting window down with it.
class InternetMessage : public Behaviour {
  public:
    Ref<GameObject> leaderboardDB, leaderboardTable, loadingAnim, leaderboardBorder;
    /// The black panel that fades; the message's words fade with it.
    Ref<Image> image;
    Ref<Text> text;

    void OnEnable() override;
    void Update() override;

  private:
    void Paint();

    float time = 0;
    float alpha = 1;
};

}  // namespace zv
