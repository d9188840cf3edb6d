#pragma once
#include <functional>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/level/replay/AttemptWatch.h"
#include "game/level/replay/ReplayRecord.h"

namespace zv {

class ScrollRect;
namespace events {
struct PlayAction;
}

/// Records a level scene from its load: what level play announces (the bumpers placed, pressed,
/// dragged and let go, Go, the boosts, the hint steps, the clock's penalties), the finger's path
/// over the board's scroll view, and the game's speed whenever it changes (a pause). At each
/// attempt's end the record so far, with how the attempt ended, is handed to `onRecord`.
///
/// Made by the level scene's "Replay" part, last of the scene's behaviours, with `record`'s
/// level, version, level file and seed filled in.
class ReplayRecorder : public Behaviour {
  public:
    /// Carries the level's Gameplay.
    Ref<GameObject> camera;
    /// The record so far: filled in before Awake, then the actions as they happen.
    ReplayRecord record;
    /// Hears each attempt's record as the attempt ends.
    std::function<void(const ReplayRecord&)> onRecord;

    /// The record of the attempt that ended last in this scene.
    const std::optional<ReplayRecord>& last() const { return last_; }
    /// The frame the scene is in (1 in its first frame; between frames, the next one).
    int frame() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Heard(const events::PlayAction& a);
    void Add(ReplayRecord::Action a);

    long loadFrame_ = 0;
    long lastEnded_ = 0;     // the last frame whose end this recorder saw
    long physicsDone_ = -1;  // the last frame whose physics step is over
    float scale_ = 1;
    float inset_ = 0;    // the camera's top inset the record last noted
    bool full_ = false;  // the scene ran past the longest record: nothing more is kept
    std::vector<int> hooks_;
    Ref<ScrollRect> scroll_;
    std::optional<AttemptWatch> watch_;
    std::optional<ReplayRecord> last_;
};

}  // namespace zv
