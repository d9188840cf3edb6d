#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

/// The level's hint controller, one per level scene. A hint purchase (a rewarded video) hands
/// hint steps to the level's own hint operation `HelperN`: each step clears the board, returns
/// its bumpers to the stock, switches off some dangers and places the first bumpers of the
/// level's known solution. The steps of every level are in HintTable.
class Level : public Behaviour {
  public:
    /// A callable with no arguments and no result.
    using TestDelegate = std::function<void()>;

    /// An event with no arguments: the level's hint event.
    class Event {
      public:
        void AddListener(TestDelegate listener) { listeners_.push_back(std::move(listener)); }
        void RemoveAllListeners() { listeners_.clear(); }
        int listenerCount() const { return static_cast<int>(listeners_.size()); }
        void Invoke() const;

      private:
        std::vector<TestDelegate> listeners_;
    };

    /// One bumper of the level's solution, as the level file gives it: x and either an offset
    /// from the board's world y at the moment of the step or a plain world y.
    struct SolutionBumper {
        float x = 0;
        float y = 0;
        bool boardRelative = true;
    };

    // -- scene --
    /// Carries Gameplay.
    Ref<GameObject> gameplay;
    /// The goal cup, carrying Win.
    Ref<GameObject> win;
    Ref<GameObject> leftLid, rightLid;
    /// The board; its world y is the reference of the board-relative solution bumpers.
    Ref<GameObject> scrollContainer;
    Ref<GameObject> leftGear, rightGear;
    /// Saw groups by their number, each carrying SawContainer.
    Ref<GameObject> sawContainer1, sawContainer2, sawContainer3, sawContainer4, sawContainer5,
        sawContainer6, sawContainer7, sawContainer8;
    /// Electric barriers by their number, each carrying ElectricTimer.
    Ref<GameObject> tesla1, tesla2, tesla3, tesla4, tesla5, tesla6;
    /// The solution from the level's layout; used for the levels whose solution the hint
    /// table does not fix itself.
    std::vector<SolutionBumper> solution;

    // -- state --
    /// Hint steps taken: helpK is set once step K has been applied (every step but the last).
    bool help1 = false, help2 = false, help3 = false, help4 = false, help5 = false, help6 = false,
         help7 = false, help8 = false, help9 = false, help10 = false;
    /// Every hint step of the level has been given.
    bool helpFinished = false;
    /// The level's hint event; the scene of level N gives it one listener, HelperN.
    Event invokeMethod;
    /// This object's own Reward, handed to the advert manager.
    TestDelegate methodToCall;

    /// Starts a hint purchase: the connectivity probe, then the rewarded video (the lost
    /// panel's watch-video button).
    void StartRewardVideo();
    /// Calls `method` (the advert manager's way back in, without knowing the level).
    void RewardHelp(TestDelegate method);
    /// Applies the level's next hint step through `invokeMethod`.
    void Reward();
    /// Takes every bumper off the board and returns it to the player's stock.
    void DestroyAllBumpers();

    /// Applies the next step of level `n`'s hint (the body of every HelperN).
    void ApplyStep(int n);
    /// The number of leading flags help1, help2, ... that are set: the steps taken so far.
    int StepsTaken() const;
    /// The hint operation of level `n` (2 to 50), or null.
    static void (Level::*HelperFor(int n))();

    void Helper2();
    void Helper3();
    void Helper4();
    void Helper5();
    void Helper6();
    void Helper7();
    void Helper8();
    void Helper9();
    void Helper10();
    void Helper11();
    void Helper12();
    void Helper13();
    void Helper14();
    void Helper15();
    void Helper16();
    void Helper17();
    void Helper18();
    void Helper19();
    void Helper20();
    void Helper21();
    void Helper22();
    void Helper23();
    void Helper24();
    void Helper25();
    void Helper26();
    void Helper27();
    void Helper28();
    void Helper29();
    void Helper30();
    void Helper31();
    void Helper32();
    void Helper33();
    void Helper34();
    void Helper35();
    void Helper36();
    void Helper37();
    void Helper38();
    void Helper39();
    void Helper40();
    void Helper41();
    void Helper42();
    void Helper43();
    void Helper44();
    void Helper45();
    void Helper46();
    void Helper47();
    void Helper48();
    void Helper49();
    void Helper50();

    // -- hazard operations: each only switches something off, for the rest of the scene --
    void StopRotatingSaw1();
    void StopRotatingSaw2();
    void StopRotatingSaw3();
    void StopRotatingSaw4();
    void StopRotatingSaw5();
    void StopRotatingSaw6();
    void StopRotatingSaw7();
    void StopRotatingSaw8();
    void StopHorizontalMoveSaw1();
    void StopHorizontalMoveSaw2();
    void StopHorizontalMoveSaw3();
    void StopHorizontalMoveSaw4();
    void StopHorizontalMoveSaw5();
    void StopHorizontalMoveSaw6();
    void StopHorizontalMoveSaw7();
    void StopHorizontalMoveSaw8();
    void StopTesla1();
    void StopTesla2();
    void StopTesla3();
    void StopTesla4();
    void StopTesla5();
    void StopTesla6();
    void StopHorizontalMoveWin();
    void LidOff();
    void StopGear();

    /// The field sawContainer1 .. sawContainer8 by its number (clamped to 1..8).
    Ref<GameObject>& SawContainerRef(int i);
    /// The field tesla1 .. tesla6 by its number (clamped to 1..6).
    Ref<GameObject>& TeslaRef(int i);

    void Awake() override;
    void Start() override;

  private:
    /// Lets the level controller ask whether a hint is still to be had.
    void OfferHintsTo();
    bool& HelpFlag(int k);
    void StopRotatingSaw(int i);
    void StopHorizontalMoveSaw(int i);
    void StopTesla(int i);
};

}  // namespace zv
