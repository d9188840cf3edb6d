#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zv {

class Animator;
class Button;
class Canvas;
class PhysicsMaterial2D;
class Sprite;
class Text;

/// The level controller, on the level's camera (tag "MainCamera"): the opening preview, the
/// bumper stock, the start mark, the Go sequence and the drop, the lost-attempt panel, replays
/// and the ways out of the level. Positions are world positions.
class Gameplay : public Behaviour {
  public:
    // -- scene --
    Ref<GameObject> goButton, bumperButton, boostButton, fastReplay;
    /// The counter on the bumper button.
    Ref<Text> text;
    /// The ball picture shown after a win.
    Ref<GameObject> winBall;
    Ref<GameObject> portrait, darkBackground, replayButton, menuButton, watchVideo;
    /// Whether a hint is still to be had; the hint controller answers it. Without one there is
    /// nothing a video could buy.
    std::function<bool()> hintsLeft;
    /// Carries WinStars.
    Ref<GameObject> winStars;
    /// Carries the edge collider that closes the goal behind the ball.
    Ref<GameObject> lockBall;
    /// The goal, carrying Win.
    Ref<GameObject> win;
    /// Carries the hint controller Level.
    Ref<GameObject> level;
    /// The marker at the board's upper end: the drop point and parent of the start mark.
    Ref<GameObject> top;
    /// The board (the scroll view's content).
    Ref<GameObject> scrollContainer;
    /// The scroll view (carries the ScrollRect).
    Ref<GameObject> scroll;
    /// The screen canvas the ball is placed into.
    Ref<Canvas> canvas;
    Ref<Button> bigWinButton, bowlingBallButton, bombButton;
    /// The screen-leaving transition; trigger "end".
    Ref<Animator> loadingAnimation;
    /// The ball's surface.
    std::shared_ptr<PhysicsMaterial2D> bounce;
    /// The level's re-entry choice, copied into every ball.
    bool left = false, right = false;
    /// Seconds the opening preview rests where the board stands at load (a two-screen board on
    /// its cup) before it scrolls up to the drop.
    float previewRest = 0;

    // -- working state --
    /// The bumpers on the board as of the last refresh (Go, boosts, hints).
    std::vector<Ref<GameObject>> bumpers;
    std::vector<Ref<GameObject>> spykes, saws;
    std::vector<Ref<GameObject>> bombs;
    std::shared_ptr<Sprite> bumperSprite, ballShadowSprite, defaultBallSprite, selecetedBallSprite,
        ballSprite;
    int startBallCount = 0;
    /// Bumpers placed on the board: decides the star rating.
    int bumperCount = 0;
    /// Bumpers the player may still place; shown on the bumper button.
    int bumperText = 0;
    bool lose = false;
    bool playing = false;
    bool go = false;
    bool starting = true;
    Vec3 winBallPosition;
    Vec3 scrollPosition;

    /// The scroll speed of the preview and the Go sequence, units per second.
    static constexpr float kScrollSpeed = 10.f;
    /// The top marker counts as in view at this height or lower.
    static constexpr float kTopInView = 7.5f;

    // -- operations --
    /// The Go button: freezes the bumpers, scrolls the board to its top, then drops the ball.
    void CalculateScroll();
    /// The bumper button: one bumper near the button.
    void SpawnBumper();
    /// One bumper at a world position on the board.
    void SpawnBumper(Vec3 position);
    /// Shows the win picture where the ball touched the goal.
    void SpawnWinBall();
    /// Next attempt: in place after a loss, a reload after a win.
    void ReplayLevel();
    void FastReplay();
    /// Leaves for the level whose number `nextLevel` gives in decimal ("Start" above 50).
    void NextLevel(const std::string& nextLevel);
    void MainMenu();
    void Go();
    void BallStartPosition();
    /// Creates the ball at `top`'s position (the position argument is not used).
    void SpawnBall(Vec3 position, std::shared_ptr<Sprite> shadowSprite);
    void SpawnFire();

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    /// One step of the automatic scroll: the board down by kScrollSpeed x frame time.
    void ScrollStep();
    static void Show(const Ref<GameObject>& obj, bool on);
    float rested_ = 0;
    Routine Reload();
    Routine LeaveForNextLevel(std::string nextLevel);
    Routine LeaveForMenu();
};

}  // namespace zv
