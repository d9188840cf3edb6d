#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

class GameObject;

/// While one lives, no event reaches a listener: a record that is being watched must not score,
/// sign in or offer a gift.
class MutedEvents {
  public:
    MutedEvents() { ++Depth(); }
    ~MutedEvents() { --Depth(); }
    MutedEvents(const MutedEvents&) = delete;
    MutedEvents& operator=(const MutedEvents&) = delete;
    static bool Active() { return Depth() > 0; }

  private:
    static int& Depth() {
        thread_local int depth = 0;
        return depth;
    }
};

/// What level play and the menus announce, so that the subsystems standing on them (online,
/// rewards, ads, the hint controller) can act without being called from below. A listener is
/// tied to the behaviour that listens: once that behaviour is gone, it hears nothing more.
/// Listeners hear an event in the order they started listening, whether their object is shown
/// or hidden (a hidden gift panel still hears that a gift is offered).
template <class Event>
class GameEvent {
  public:
    using Handler = std::function<void(const Event&)>;

    static void Listen(Behaviour* owner, Handler handler) {
        Listeners().push_back({Ref<Behaviour>(owner), std::move(handler)});
    }

    /// Tells every live listener (none while events are muted); returns how many heard it. A
    /// listener may start or stop
    /// listening (or destroy its object) while it hears: it changes the next send, not this one.
    static int Send(const Event& event) {
        if (MutedEvents::Active()) return 0;
        auto& all = Listeners();
        std::erase_if(all, [](const Entry& e) { return !e.owner; });
        const std::vector<Entry> now = all;
        int heard = 0;
        for (const Entry& e : now) {
            if (!e.owner) continue;
            e.handler(event);
            ++heard;
        }
        return heard;
    }

  private:
    struct Entry {
        Ref<Behaviour> owner;
        Handler handler;
    };
    // One list per thread: worlds on other threads (the level checker's) never hear this one.
    static std::vector<Entry>& Listeners() {
        thread_local std::vector<Entry> listeners;
        return listeners;
    }
};

namespace events {

/// The level's clock stopped at a win: `time` packed as minutes * 10000 + seconds * 100 +
/// hundredths. `first` when the level had no best time yet, else the time beats the best.
struct BestTimeSet {
    int level;
    int time;
    bool first;
};

/// A win has been scored: the stars the level now holds.
struct StarsScored {
    int level;
    int stars;
};

/// The player asked, from a level, for that level's leaderboard.
struct LeaderboardRequested {
    int level;
};

/// The player asked to sign in from a level's panel.
struct SignInRequested {};

/// The result panel offers the gift (three stars).
struct GiftOffered {};

/// Something the player asked for needs the network, and there is none.
struct NoConnection {};

/// A rewarded advert is about to show: what the player bought starts now.
struct RewardedVideoShowing {};

/// A rewarded advert was watched to its reward.
struct RewardedVideoRewarded {};

/// The published game version differs from this one.
struct UpdateAvailable {};

/// The game is about to reload from the start (a cloud save was restored): the running scene
/// plays its leaving transition.
struct ReloadStarting {};

/// Something done in a level that its course depends on, as level play announces it: the record
/// of an attempt is made of these. `scripted` when the game did it itself (a hint step, the
/// first level's tutorial), which a record played back does again by itself.
struct PlayAction {
    enum class Kind {
        Place,    ///< a bumper put on the board at `point` (world)
        Press,    ///< the finger pressed `bumper` at `point` (world)
        Drag,     ///< ... and moved to `point` (world)
        Release,  ///< ... and let go
        Go,
        Retry,         ///< the next attempt after a loss
        Boost,         ///< `which`: 0 the big win, 1 the bowling ball, 2 the bombs
        Drawer,        ///< the boost drawer opened (`which` 1) or closed (0)
        Hint,          ///< one hint step
        ClockPenalty,  ///< `seconds` added to the clock
    };
    Kind kind;
    Vec2 point{};
    GameObject* bumper = nullptr;
    int which = 0;
    float seconds = 0;
    bool scripted = false;
};

}  // namespace events

/// While one lives, what level play does is the game's own doing, not the player's (the hint
/// steps and the first level's tutorial hold one).
class ScriptedPlay {
  public:
    ScriptedPlay() { ++Depth(); }
    ~ScriptedPlay() { --Depth(); }
    ScriptedPlay(const ScriptedPlay&) = delete;
    ScriptedPlay& operator=(const ScriptedPlay&) = delete;
    static bool Active() { return Depth() > 0; }

  private:
    static int& Depth() {
        thread_local int depth = 0;
        return depth;
    }
};

/// Announces `action`, marked scripted while a ScriptedPlay lives.
inline void AnnouncePlay(events::PlayAction action) {
    action.scripted = ScriptedPlay::Active();
    GameEvent<events::PlayAction>::Send(action);
}

/// What the levels may know of the player's account without reaching the online layer: the
/// account manager answers while it is there; without one the player is signed out.
class PlayerAccount {
  public:
    static void Provide(Behaviour* owner, std::function<bool()> signedIn) {
        Provider() = {Ref<Behaviour>(owner), std::move(signedIn)};
    }
    static bool SignedIn() {
        const auto& p = Provider();
        return p.owner && p.signedIn && p.signedIn();
    }

  private:
    struct Entry {
        Ref<Behaviour> owner;
        std::function<bool()> signedIn;
    };
    static Entry& Provider() {
        thread_local Entry entry;
        return entry;
    }
};

}  // namespace zv
