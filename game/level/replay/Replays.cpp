#include "game/level/replay/Replays.h"

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "game/level/replay/ReplayPlayer.h"

namespace zv {

namespace {

std::optional<Replays::Playback>& Waiting() {
    static std::optional<Replays::Playback> waiting;
    return waiting;
}

// When the playback was handed over (the world's frame). A playback whose scene change never
// came (the player left the level some other way meanwhile) must not turn a later visit to its
// level into a replay: it lapses after a few seconds' frames.
long& HandedOverAt() {
    static long at = 0;
    return at;
}
constexpr long kLapse = 5 * 60;

long FrameNow() {
    World* w = World::Current();
    return w ? w->frameCount() : 0;
}

Routine LeaveToWatch(World* w, std::string scene) {
    co_await WaitForSeconds(1.5f);
    w->LoadScene(scene);
}

}  // namespace

void Replays::Watch(ReplayRecord record, std::string leaveTo) {
    Waiting() = Playback{std::move(record), std::move(leaveTo)};
    HandedOverAt() = FrameNow();
}

std::optional<Replays::Playback> Replays::Take(int level) {
    // Taken by the next level scene whatever its level: a playback never waits for a later one.
    std::optional<Playback> out = std::move(Waiting());
    Waiting().reset();
    if (out && (out->record.level != level || FrameNow() - HandedOverAt() > kLapse))
        return std::nullopt;
    return out;
}

bool Replays::Pending() {
    return Waiting().has_value();
}

std::string Replays::SceneFor(int level) {
    return "Level" + std::to_string(level);
}

Replays::Checked Replays::Check(World& world, const ReplayRecord& record) {
    Checked out;
    Watch(record, "");
    if (!world.LoadSceneNow(SceneFor(record.level))) {
        Waiting().reset();
        out.verdict = "level " + std::to_string(record.level) + ": its scene did not load";
        return out;
    }
    ReplayPlayer* player = world.FindObjectOfType<ReplayPlayer>();
    if (!player) {
        out.verdict = "level " + std::to_string(record.level) + ": the scene has no replay player";
        return out;
    }
    const Ref<ReplayPlayer> p = player;
    const long limit =
        static_cast<long>(record.outcome.frame) + ReplayPlayer::kGrace + ReplayPlayer::kTail + 2;
    for (long i = 0; i < limit && p && !p->over(); ++i)
        world.Frame();
    if (!p) {
        out.verdict = "level " + std::to_string(record.level) + ": the replay's scene was left";
        return out;
    }
    out.matches = p->Matches();
    out.verdict = p->Verdict();
    out.result = p->result();
    return out;
}

void Replays::Open(Behaviour& from, Animator* transition, ReplayRecord record,
                   std::string leaveTo) {
    const std::string scene = SceneFor(record.level);
    Watch(std::move(record), std::move(leaveTo));
    if (transition) transition->SetTrigger("end");
    from.StartRoutine(LeaveToWatch(&from.gameObject()->world(), scene));
}

}  // namespace zv
