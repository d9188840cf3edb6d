#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zv {

class Animator;
class Text;

/// The level select's controller: scrolls the level list to the player's level, opens the level
/// panel, plays a level or the ball shop, and holds the menu's daily reward, update and
/// Facebook controls.
class MainMenu : public Behaviour {
  public:
    /// The level panel, shown by PortraitOn.
    Ref<GameObject> portrait;
    /// Carries every level button; moving it scrolls the list.
    Ref<GameObject> scrollContainer;
    /// The marker of the highest unlocked level; its world y steers the scrolling.
    Ref<GameObject> ballShadow;
    /// Brings the marker back from below the screen.
    Ref<GameObject> scrollUpButton;
    /// Brings the marker back from above the screen.
    Ref<GameObject> scrollDownButton;
    Ref<GameObject> dailyReward;
    /// The update prompt.
    Ref<GameObject> updateG;
    Ref<GameObject> facebookButton;
    /// "Signed out" on the Facebook button: a player who signed in before is signed out now.
    Ref<GameObject> signedOutText;
    /// The level panel's bumper count.
    Ref<Text> bumperText;
    /// The scene-leaving transition: trigger "end" closes it.
    Ref<Animator> loadingAnim;

    /// The level of the open panel.
    int levelNumber = 0;

    void ScrollUp();
    void ScrollDown();
    /// Shows the level panel for `level`.
    void PortraitOn(int level);
    void SetBumperText(int bumper);
    void PortraitOff();
    /// Plays the panel's level when it is unlocked and the game has it; otherwise nothing.
    void LoadScene();
    /// Goes to the ball shop "Ball".
    void LoadBallMenu();
    /// Opens the leaderboard of the panel's level.
    void OpenLeaderboard();
    void OpenDailyReward();
    /// Opens the game's store page (the setting "store.page_url") in the browser.
    void UpdateGame();
    void FbLogin();
    void SetUpdateActive();

    /// Whether the scene named by a level number exists in this build: levels still to come
    /// have buttons but no scene.
    static bool LevelExists(int level);
    /// Whether a level can be played now: stored as unlocked and present in this build.
    static bool LevelPlayable(int level);

    bool scrollingUp() const { return scrollUp; }
    bool scrollingDown() const { return scrollDown; }
    bool openingScroll() const { return firstScroll; }

    void Start() override;
    void Update() override;

  private:
    Routine ChangeScene(std::string scene);
    bool scrollUp = false;
    bool scrollDown = true;
    bool firstScroll = true;
    bool leaving = false;
};

}  // namespace zv
