#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/level/replay/AttemptWatch.h"
#include "game/level/replay/ReplayRecord.h"

namespace zv {

/// Plays a record back in the level scene it was made in: each action at its frame, before or
/// after the frame's physics as it happened, and the game's speed as it was. While it lives no
/// event reaches the game's listeners (no score, sign-in or gift) and the preferences store is
/// not written (GamePrefs::Scratch): watching changes no saved progress.
///
/// Made by the level scene's "Replay" part, with `record` set, in place of the recorder. The
/// scene's own classes run as in play; the player only does what the player did.
class ReplayPlayer : public Behaviour {
  public:
    /// Frames the replay runs on after the attempt's end, so that its panel is seen.
    static constexpr int kTail = 240;
    /// Frames it waits past the recorded end for the attempt to end, before giving up.
    static constexpr int kGrace = 60 * 60;

    /// Carries the level's Gameplay.
    Ref<GameObject> camera;
    ReplayRecord record;
    /// Hears once that the replay is over (its tail run, or given up).
    std::function<void()> onOver;

    /// The frame the scene is in (1 in its first frame).
    int frame() const;
    bool over() const { return over_; }
    /// How the recorded attempt ended in this replay, once it has.
    const std::optional<ReplayRecord::Outcome>& result() const { return result_; }
    /// The first action that found nothing to act on (the run had gone its own way by then);
    /// empty when every action applied.
    const std::string& divergence() const { return divergence_; }
    /// One line comparing the replay's end with the record's: what differs, or that it matched.
    std::string Verdict() const;
    /// Whether the replay ended as the record did, bit for bit.
    bool Matches() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    /// Keeps the game drawn `inset` screen units below the top, as the record was, whatever a
    /// banner shown now would do.
    void HoldInset(float inset);
    void ApplyUntil(bool late);
    void Apply(const ReplayRecord::Action& a);
    void Diverged(const ReplayRecord::Action& a, const std::string& why);
    void SetScaleFor(int frame);

    GamePrefs::Scratch scratch_;
    MutedEvents muted_;
    long loadFrame_ = 0;
    size_t next_ = 0;
    size_t scaleNext_ = 0;  // the next action to look at for the game's speed
    float scale_ = 1;
    std::vector<int> hooks_;
    std::optional<AttemptWatch> watch_;
    std::optional<ReplayRecord::Outcome> result_;
    int endFrame_ = 0;
    bool over_ = false;
    std::string divergence_;
};

}  // namespace zv
