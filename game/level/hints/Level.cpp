/*
 * Gives out a level's hints one step at a time, paid for by rewarded adverts. StartRewardVideo
 * only asks for the video; the steps come from the advert events that Awake listens to, which lead
 * through Reward to the listeners of invokeMethod. A HelperN method ends in ApplyStep, which
 * clears the board, runs the step's hazard operations and places its bumpers. Progress lives in
 * the flags help1 to help10 and in helpFinished, which also tells Gameplay whether hints are left.
 */
#include "game/level/hints/Level.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "game/ads/AdManager.h"
#include "game/base/Constants.h"
#include "game/base/GameEvents.h"
#include "game/level/hazards/ElectricTimer.h"
#include "game/level/hazards/SawContainer.h"
#include "game/level/hints/HintTable.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Timer.h"
#include "game/level/play/Win.h"

namespace zv {

void Level::Event::Invoke() const {
    // A copy: a listener may add or remove listeners.
    std::vector<TestDelegate> now = listeners_;
    // Looping over the copy means that a listener added during the call waits for the next Invoke,
    // while one removed during it may still run this time.
    for (const TestDelegate& l : now)
        if (l) l();
}

void Level::Awake() {
    // The callback checks its reference before use, so a call that arrives after the level has
    // gone does nothing.
    methodToCall = [self = Ref<Level>(this)] {
        if (self) self->Reward();
    };
    OfferHintsTo();
    // What a watched advert buys: one step as it starts, another at its reward, and 30 s off
    // the clock.
    GameEvent<events::RewardedVideoShowing>::Listen(
        this, [this](const auto&) { RewardHelp(methodToCall); });
    GameEvent<events::RewardedVideoRewarded>::Listen(this, [this](const auto&) {
        RewardHelp(methodToCall);
        if (Timer* timer = gameObject()->world().FindObjectOfType<Timer>()) {
            // The same 30 is sent in the announcement below; change both together.
            timer->time += 30.0f;
            AnnouncePlay({events::PlayAction::Kind::ClockPenalty, {}, nullptr, 0, 30.0f});
        }
    });
}

void Level::Start() {
    OfferHintsTo();  // again, for a controller whose fields were set after it woke
}

void Level::OfferHintsTo() {
    // Gameplay gets a question to ask, not a value, so its answer turns false as soon as the last
    // step has been given. Setting it twice only replaces it with an equal one.
    if (Gameplay* g = gameplay ? gameplay->GetComponent<Gameplay>() : nullptr)
        g->hintsLeft = [self = Ref<Level>(this)] { return self && !self->helpFinished; };
}

// Takes no hint step itself. Without a manager nothing is shown; with a house video it is shown at
// once; otherwise the connection is checked in a routine first.
void Level::StartRewardVideo() {
    AdManager* ads = AdManager::instance.get();
    if (!ads) {
        Log::Print("Hints: no advert manager, so no hint can be bought");
        return;
    }
    // The game's own house video needs no network, so there is nothing to ask first.
    if (!ads->NeedsNetwork()) {
        ads->ShowRewardBasedVideo();
        return;
    }
    StartRoutine(ads->CheckInternetConnection([self = Ref<Level>(this)](bool connected) {
        // The check finishes later, when the level may already be gone. The manager is fetched
        // again below for the same reason.
        if (!self) return;
        if (!connected) {
            GameEvent<events::NoConnection>::Send({});
            return;
        }
        // One step now, the video if one is loaded, and a second step at its reward.
        if (AdManager* manager = AdManager::instance.get()) manager->ShowRewardBasedVideo();
    }));
}

void Level::RewardHelp(TestDelegate method) {
    if (method) method();
}

void Level::Reward() {
    AnnouncePlay({events::PlayAction::Kind::Hint});
    // The step's own bumpers are the hint's doing, not the player's.
    ScriptedPlay scripted;
    // The ScriptedPlay object above lasts until this method returns, so it covers whatever the
    // listeners place. It must stay declared before this call.
    invokeMethod.Invoke();
}

// Empties the board and returns the bumpers to the player's stock, so a hint does not use up what
// was already placed. Without a Gameplay component it does nothing.
void Level::DestroyAllBumpers() {
    Gameplay* g = gameplay ? gameplay->GetComponent<Gameplay>() : nullptr;
    if (!g) return;
    for (Ref<GameObject>& b : g->bumpers) {
        // A bumper already taken off (say by an earlier step of the same frame, whose
        // removal is still pending) went back to the stock then.
        if (!b || b->destroyed()) continue;
        // Stock and placed count move together, once per bumper; the check above keeps a second
        // call in the same frame from counting it twice.
        ++g->bumperText;
        --g->bumperCount;
        // Off the board at once, so that the frame's physics step cannot meet it; the object
        // itself goes at the frame's end.
        b->SetActive(false);
        gameObject()->world().Destroy(b.get());
    }
    // Drops the references now, since the objects themselves last until the end of the frame.
    g->bumpers.clear();
}

// Counts the flags set without a gap from help1 on: help1 and help2 set gives 2, which is also the
// zero-based index of the next step.
int Level::StepsTaken() const {
    const bool flags[] = {help1, help2, help3, help4, help5, help6, help7, help8, help9, help10};
    int j = 0;
    while (j < 10 && flags[j])
        ++j;
    return j;
}

bool& Level::HelpFlag(int k) {
    bool* flags[] = {&help1, &help2, &help3, &help4, &help5,
                     &help6, &help7, &help8, &help9, &help10};
    // k counts from 1 and is clamped, so a number outside 1..10 lands on an end flag instead of
    // reading past the array.
    return *flags[std::clamp(k, 1, 10) - 1];
}

// Plays the next hint step of level n, or the last one again. For level 4, with two steps, the
// first call plays index 0 and sets help1, the second plays index 1 and sets helpFinished, and a
// third plays index 1 again.
void Level::ApplyStep(int n) {
    const HintTable::Entry* entry = HintTable::For(n);
    // Checked before anything is touched, so a level without steps keeps its bumpers and its
    // progress.
    if (!entry || entry->steps.empty()) {
        Log::Print("Hints: level " + std::to_string(n) + " has no hint steps");
        return;
    }
    DestroyAllBumpers();

    const int last = static_cast<int>(entry->steps.size()) - 1;
    // With ten flags the index can reach 10 at most, so a level can have up to eleven steps; the
    // longest in the table, level 40, has nine.
    const int index = std::min(StepsTaken(), last);
    const HintTable::Step& step = entry->steps[index];
    for (HintTable::Operation op : step.hazards)
        (this->*op)();

    // The table's coordinates win over the level's own list. A fixed list must therefore be
    // complete, as the two are never mixed.
    const std::vector<SolutionBumper>& sol = entry->solution.empty() ? solution : entry->solution;
    // A list that is too short places what it has and logs the shortfall, instead of reading past
    // its end.
    const int count = std::min<int>(step.bumpers, static_cast<int>(sol.size()));
    if (count < step.bumpers)
        Log::Print("Hints: level " + std::to_string(n) + " lists " + std::to_string(sol.size()) +
                   " solution bumpers, its step places " + std::to_string(step.bumpers));
    Gameplay* g = gameplay ? gameplay->GetComponent<Gameplay>() : nullptr;
    if (g && count > 0) {
        // Read once, now: the board may be scrolled anywhere.
        const float boardY = scrollContainer ? scrollContainer->transform().position().y : 0.f;
        for (int i = 0; i < count; ++i) {
            const SolutionBumper& b = sol[static_cast<size_t>(i)];
            // A board offset is added to the board's present height: y 12.7 with the board at -5
            // spawns at 7.7. A world y is used as it stands.
            g->SpawnBumper({b.x, b.boardRelative ? boardY + b.y : b.y, 0});
        }
        // The list is rebuilt from the tagged objects in the world, and clearing it first prevents
        // duplicate entries.
        g->bumpers.clear();
        // The bumpers taken off above are still found until the frame ends.
        for (GameObject* o : gameObject()->world().FindGameObjectsWithTag(Constants::BUMPER_TAG))
            if (!o->destroyed()) g->bumpers.emplace_back(o);
    }

    // The last step sets no numbered flag, so StepsTaken stays at this index and later calls
    // repeat the step.
    if (index == last)
        helpFinished = true;
    else
        HelpFlag(index + 1) = true;
}

// Returns the helper for level n as a member pointer, which the caller must test for null before
// calling it on a Level.
void (Level::*Level::HelperFor(int n))() {
    static constexpr void (Level::*helpers[])() = {
        &Level::Helper2,  &Level::Helper3,  &Level::Helper4,  &Level::Helper5,  &Level::Helper6,
        &Level::Helper7,  &Level::Helper8,  &Level::Helper9,  &Level::Helper10, &Level::Helper11,
        &Level::Helper12, &Level::Helper13, &Level::Helper14, &Level::Helper15, &Level::Helper16,
        &Level::Helper17, &Level::Helper18, &Level::Helper19, &Level::Helper20, &Level::Helper21,
        &Level::Helper22, &Level::Helper23, &Level::Helper24, &Level::Helper25, &Level::Helper26,
        &Level::Helper27, &Level::Helper28, &Level::Helper29, &Level::Helper30, &Level::Helper31,
        &Level::Helper32, &Level::Helper33, &Level::Helper34, &Level::Helper35, &Level::Helper36,
        &Level::Helper37, &Level::Helper38, &Level::Helper39, &Level::Helper40, &Level::Helper41,
        &Level::Helper42, &Level::Helper43, &Level::Helper44, &Level::Helper45, &Level::Helper46,
        &Level::Helper47, &Level::Helper48, &Level::Helper49, &Level::Helper50};
    if (n < 2 || n > 50) return nullptr;
    // The array starts at level 2: n = 2 gives index 0 and n = 50 gives index 48. A new level
    // needs an entry here, a wider range check and a row in HintTable.
    return helpers[n - 2];
}

// The helpers differ only in their level number. They exist as separate methods because HelperFor
// hands out pointers to methods without arguments.
void Level::Helper2() {
    ApplyStep(2);
}
void Level::Helper3() {
    ApplyStep(3);
}
void Level::Helper4() {
    ApplyStep(4);
}
void Level::Helper5() {
    ApplyStep(5);
}
void Level::Helper6() {
    ApplyStep(6);
}
void Level::Helper7() {
    ApplyStep(7);
}
void Level::Helper8() {
    ApplyStep(8);
}
void Level::Helper9() {
    ApplyStep(9);
}
void Level::Helper10() {
    ApplyStep(10);
}
void Level::Helper11() {
    ApplyStep(11);
}
void Level::Helper12() {
    ApplyStep(12);
}
void Level::Helper13() {
    ApplyStep(13);
}
void Level::Helper14() {
    ApplyStep(14);
}
void Level::Helper15() {
    ApplyStep(15);
}
void Level::Helper16() {
    ApplyStep(16);
}
void Level::Helper17() {
    ApplyStep(17);
}
void Level::Helper18() {
    ApplyStep(18);
}
void Level::Helper19() {
    ApplyStep(19);
}
void Level::Helper20() {
    ApplyStep(20);
}
void Level::Helper21() {
    ApplyStep(21);
}
void Level::Helper22() {
    ApplyStep(22);
}
void Level::Helper23() {
    ApplyStep(23);
}
void Level::Helper24() {
    ApplyStep(24);
}
void Level::Helper25() {
    ApplyStep(25);
}
void Level::Helper26() {
    ApplyStep(26);
}
void Level::Helper27() {
    ApplyStep(27);
}
void Level::Helper28() {
    ApplyStep(28);
}
void Level::Helper29() {
    ApplyStep(29);
}
void Level::Helper30() {
    ApplyStep(30);
}
void Level::Helper31() {
    ApplyStep(31);
}
void Level::Helper32() {
    ApplyStep(32);
}
void Level::Helper33() {
    ApplyStep(33);
}
void Level::Helper34() {
    ApplyStep(34);
}
void Level::Helper35() {
    ApplyStep(35);
}
void Level::Helper36() {
    ApplyStep(36);
}
void Level::Helper37() {
    ApplyStep(37);
}
void Level::Helper38() {
    ApplyStep(38);
}
void Level::Helper39() {
    ApplyStep(39);
}
void Level::Helper40() {
    ApplyStep(40);
}
void Level::Helper41() {
    ApplyStep(41);
}
void Level::Helper42() {
    ApplyStep(42);
}
void Level::Helper43() {
    ApplyStep(43);
}
void Level::Helper44() {
    ApplyStep(44);
}
void Level::Helper45() {
    ApplyStep(45);
}
void Level::Helper46() {
    ApplyStep(46);
}
void Level::Helper47() {
    ApplyStep(47);
}
void Level::Helper48() {
    ApplyStep(48);
}
void Level::Helper49() {
    ApplyStep(49);
}
void Level::Helper50() {
    ApplyStep(50);
}

Ref<GameObject>& Level::SawContainerRef(int i) {
    Ref<GameObject>* refs[] = {&sawContainer1, &sawContainer2, &sawContainer3, &sawContainer4,
                               &sawContainer5, &sawContainer6, &sawContainer7, &sawContainer8};
    // Clamping keeps the reference valid, but a wrong number then acts on the first or last group:
    // 9 gives group 8.
    return *refs[std::clamp(i, 1, 8) - 1];
}

Ref<GameObject>& Level::TeslaRef(int i) {
    Ref<GameObject>* refs[] = {&tesla1, &tesla2, &tesla3, &tesla4, &tesla5, &tesla6};
    return *refs[std::clamp(i, 1, 6) - 1];
}

// Only clears the flag. From its next Update the group takes the fixed angle in rotationQuaternion
// instead of stopping where it is.
void Level::StopRotatingSaw(int i) {
    GameObject* o = SawContainerRef(i).get();
    if (auto* sc = o ? o->GetComponent<SawContainer>() : nullptr)
        sc->rotating = false;
    else
        Log::Print("Hints: no saw group " + std::to_string(i) + " to stop turning");
}

// Once the flag is clear, SawContainer puts the group back at its starting x, the place a solution
// can rely on.
void Level::StopHorizontalMoveSaw(int i) {
    GameObject* o = SawContainerRef(i).get();
    if (auto* sc = o ? o->GetComponent<SawContainer>() : nullptr)
        sc->horizontalMove = false;
    else
        Log::Print("Hints: no saw group " + std::to_string(i) + " to stop sliding");
}

// ElectricTimer reacts in its own next Update, where it turns off the arc and collider and stops
// the sound of a running discharge.
void Level::StopTesla(int i) {
    GameObject* o = TeslaRef(i).get();
    if (auto* t = o ? o->GetComponent<ElectricTimer>() : nullptr)
        t->on = false;
    else
        Log::Print("Hints: no electric barrier " + std::to_string(i) + " to switch off");
}

// These numbered wrappers give HintTable methods without arguments to point at, since an Operation
// cannot carry an index.
void Level::StopRotatingSaw1() {
    StopRotatingSaw(1);
}
void Level::StopHorizontalMoveSaw1() {
    StopHorizontalMoveSaw(1);
}
void Level::StopRotatingSaw2() {
    StopRotatingSaw(2);
}
void Level::StopHorizontalMoveSaw2() {
    StopHorizontalMoveSaw(2);
}
void Level::StopRotatingSaw3() {
    StopRotatingSaw(3);
}
void Level::StopHorizontalMoveSaw3() {
    StopHorizontalMoveSaw(3);
}
void Level::StopRotatingSaw4() {
    StopRotatingSaw(4);
}
void Level::StopHorizontalMoveSaw4() {
    StopHorizontalMoveSaw(4);
}
void Level::StopRotatingSaw5() {
    StopRotatingSaw(5);
}
void Level::StopHorizontalMoveSaw5() {
    StopHorizontalMoveSaw(5);
}
void Level::StopRotatingSaw6() {
    StopRotatingSaw(6);
}
void Level::StopHorizontalMoveSaw6() {
    StopHorizontalMoveSaw(6);
}
void Level::StopRotatingSaw7() {
    StopRotatingSaw(7);
}
void Level::StopHorizontalMoveSaw7() {
    StopHorizontalMoveSaw(7);
}
void Level::StopRotatingSaw8() {
    StopRotatingSaw(8);
}
void Level::StopHorizontalMoveSaw8() {
    StopHorizontalMoveSaw(8);
}
void Level::StopTesla1() {
    StopTesla(1);
}
void Level::StopTesla2() {
    StopTesla(2);
}
void Level::StopTesla3() {
    StopTesla(3);
}
void Level::StopTesla4() {
    StopTesla(4);
}
void Level::StopTesla5() {
    StopTesla(5);
}
void Level::StopTesla6() {
    StopTesla(6);
}

void Level::StopHorizontalMoveWin() {
    if (auto* w = win ? win->GetComponent<Win>() : nullptr)
        w->horizontalMoving = false;
    else
        Log::Print("Hints: no goal cup to stop");
}

// Hides the lids. Doing it again changes nothing, which matters because level 42 lists it in three
// steps and a last step can be repeated.
void Level::LidOff() {
    if (leftLid) leftLid->SetActive(false);
    if (rightLid) rightLid->SetActive(false);
}

// Takes the gate away altogether by deactivating both objects, so it does not matter in which
// position the arms were.
void Level::StopGear() {
    if (leftGear) leftGear->SetActive(false);
    if (rightGear) rightGear->SetActive(false);
}

}  // namespace zv
