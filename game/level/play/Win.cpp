/*
 * Moves the goal cup and its glass with the board and records a win when a ball or bomb touches
 * the goal. Start measures the offsets from the board that Update later uses to place both objects
 * in one of three modes: boosted, fixed or sliding. The boost also swaps the goal's collision
 * edge, which RestePosition puts back. The first scoring contact stops the clock, unlocks the next
 * level and sets a flag that shuts out later contacts.
 */
#include "game/level/play/Win.h"

#include "engine/core/World.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/ui/Canvas.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/base/GameSounds.h"
#include "game/level/play/CornerSlide.h"
#include "game/level/play/LeftLid.h"
#include "game/level/play/RightLid.h"
#include "game/level/play/Timer.h"
#include "game/level/play/WinStars.h"

namespace zv {

namespace {

constexpr float kBigWidth = 3.f;
constexpr float kBigGrowth = 2.f;     // width per second
constexpr float kBigPullStep = 0.1f;  // world units per frame towards the middle

float BoardY(const Ref<GameObject>& board) {
    return board ? board->transform().position().y : 0.f;
}

}  // namespace

void Win::Start() {
    Transform& cup = transform();
    const Vec3 cupPos = cup.position();
    initialPositionX = cupPos.x;
    distanceY = glass ? glass->transform().position().y - cupPos.y : 0.f;
    // Board height minus cup height, so the cup's height is later the board's minus this. With the
    // board at 2 and the cup at -3 it is 5; when the board scrolls to 4, the cup goes to -1.
    positionY = BoardY(scrollContainer) - cupPos.y;

    WinStars* ws = winStars ? winStars->GetComponent<WinStars>() : nullptr;
    nextLevel = (ws ? ws->levelCount : 0) + 1;

    changeWidthWin = cup.localScale();
    changeWidthGlass = glass ? glass->transform().localScale() : Vec3{1, 1, 1};
    scale = {1, 1, 1};

    newPositionWin = cupPos;
    newPositionGlass = glass ? glass->transform().position() : cupPos;

    // Keeps the goal's own edge, since the boost overwrites it and WholeBowlScores(false) needs it
    // to restore the goal.
    if (auto* goal = gameObject()->GetComponent<EdgeCollider2D>()) floor_ = goal->points();
}

void Win::WholeBowlScores(bool on) {
    auto* goal = gameObject()->GetComponent<EdgeCollider2D>();
    EdgeCollider2D* bowl = walls ? walls->GetComponent<EdgeCollider2D>() : nullptr;
    // An edge needs two points, so this also does nothing until Start has read a usable floor.
    if (!goal || !bowl || floor_.size() < 2) return;
    goal->SetPoints(on ? bowl->points() : floor_);
    // The walls' collider goes off while the goal has the same outline, so a ball meets the goal
    // edge, which scores, and not the wall.
    bowl->SetEnabled(!on);
}

void Win::PlaceCup(Vec3 p) {
    transform().SetPosition(p);
}

void Win::PlaceGlass(Vec3 p) {
    if (glass) glass->transform().SetPosition(p);
}

// Only the heights are worked out here. The x values are whatever the caller has stepped in the
// two stored positions, so step them before calling.
void Win::PlaceOnBoard(float boardY) {
    newPositionWin.y = boardY - positionY;
    PlaceCup(newPositionWin);
    newPositionGlass.y = newPositionWin.y + distanceY;
    PlaceGlass(newPositionGlass);
}

void Win::Update() {
    const float dt = gameObject()->world().deltaTime();
    const float boardY = BoardY(scrollContainer);
    Transform& cup = transform();

    if (big) {
        for (auto& s : spykes)
            if (s) s->SetActive(false);
        // Growing from width 1 to 3 at 2 per second takes about one second. The glass has no test
        // of its own and grows just as long as the cup does.
        if (cup.localScale().x < kBigWidth) {
            changeWidthWin.x += kBigGrowth * dt;
            changeWidthGlass.x += kBigGrowth * dt;
            cup.SetLocalScale(changeWidthWin);
            if (glass) glass->transform().SetLocalScale(changeWidthGlass);
        }
        const float x = cup.position().x;
        if (x < 0) {
            newPositionWin.x += kBigPullStep;
            newPositionGlass.x += kBigPullStep;
        } else if (x > 0) {
            newPositionWin.x -= kBigPullStep;
            newPositionGlass.x -= kBigPullStep;
        }
        // The cup keeps its height on the board while it widens, as in the other modes.
        PlaceOnBoard(boardY);
        // The boost overrides both the fixed and the sliding mode.
        return;
    }

    if (!horizontalMoving) {
        Vec3 p = cup.position();
        // A fixed cup gets its starting x again each frame, and the glass takes the same x; only
        // the height follows the board.
        PlaceCup({initialPositionX, boardY - positionY, p.z});
        Vec3 g = glass ? glass->transform().position() : p;
        PlaceGlass({initialPositionX, boardY - positionY + distanceY, g.z});
        return;
    }

    if (std::optional<float> step =
            CornerSlideStep(cup.position().x, bottomLeftCorner, bottomRightCorner, speed * dt,
                            movingRight, movingLeft)) {
        newPositionWin.x += *step;
        newPositionGlass.x += *step;
        PlaceOnBoard(boardY);
    }
}

void Win::OnCollisionEnter2D(const Collision2D& collision) {
    // One attempt records one win: without the flag, a second ball or bomb touching the goal would
    // stop the clock and start the fireworks again.
    if (!collision.gameObject || fireworcksActive) return;
    const GameObject& other = *collision.gameObject;
    if (!other.CompareTag(Constants::BALL_TAG) && !other.CompareTag(Constants::BOMB_TAG) &&
        !other.CompareTag(Constants::BOWLING_BALL_TAG))
        return;

    if (boostButton) boostButton->SetActive(false);
    if (fastReplay) fastReplay->SetActive(false);

    if (timer)
        if (auto* clock = timer->GetComponent<Timer>()) clock->GetTime();

    const std::string unlockKey = "Level" + std::to_string(nextLevel) + "Unlocked";
    // Winning a level whose successor is already unlocked leaves the total alone. Otherwise a new
    // win on level 3 would set the total back to 4 for a player who had reached level 10.
    if (GamePrefs::GetString(unlockKey) != Constants::UNLOCKED) {
        GamePrefs::SetInt(Constants::TOTAL_UNLOCKED_LEVELS, nextLevel);
        GamePrefs::SetString(unlockKey, Constants::UNLOCKED);
    }
    // Progress must survive a power cut from here on.
    GamePrefs::Backup();

    // Under the goal's canvas: the bursts are laid out in canvas units over the screen.
    Canvas* canvas = Canvas::Of(gameObject());
    gameObject()->world().Instantiate(Constants::FIREWORCKS_PREFAB_PATH,
                                      canvas ? &canvas->transform() : nullptr);
    // AttemptWatch takes this flag as the sign of a win and then reads the clock's packed time, so
    // GetTime has to come first.
    fireworcksActive = true;
}

void Win::BigBoost() {
    big = true;
    WholeBowlScores(true);
    GameSounds::Play("bigWin");
}

void Win::RestePosition() {
    transform().SetLocalScale(scale);
    if (glass) glass->transform().SetLocalScale(scale);
    // Update widens from these stored scales and not from the transforms, so they must go back
    // too, or the next boost would start at the old width.
    changeWidthWin = scale;
    changeWidthGlass = scale;
    WholeBowlScores(false);
    for (auto& s : spykes)
        if (s) s->SetActive(true);
}

void Win::StopLid() {
    if (!lidOn) return;
    if (leftLid)
        if (auto* l = leftLid->GetComponent<LeftLid>()) l->moving = false;
    if (rightLid)
        if (auto* r = rightLid->GetComponent<RightLid>()) r->moving = false;
}

}  // namespace zv
