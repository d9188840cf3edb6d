/*
 * Turns the number of bumpers used into a star rating and saves it under the level's key. Start
 * loads the stored rating, and Update raises it where the current count earns more, then writes it
 * back every frame it runs.
 */
#include "game/level/play/WinStars.h"

#include "game/base/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/level/play/Gameplay.h"

namespace zv {

namespace {

std::string StarsKey(int level) {
    return "Level" + std::to_string(level) + "Stars";
}

}  // namespace

void WinStars::Start() {
    stars = GamePrefs::GetInt(StarsKey(levelCount));
}

void WinStars::Update() {
    if (gameplay)
        if (auto* g = gameplay->GetComponent<Gameplay>()) bumperCount = g->bumperCount;
    if (bumperCount <= bumpersForTreeStar) {
        stars = 3;
        oneStar = twoStar = threeStar = true;
    } else if (bumperCount == bumpersForTreeStar + 1) {
        oneStar = twoStar = true;
        // A better stored rating stays: with a limit of 3, using 4 bumpers lifts 0 or 1 to 2 but
        // leaves 3.
        if (stars <= 1) stars = 2;
    } else {
        oneStar = true;
        if (stars <= 0) stars = 1;
    }
    GamePrefs::SetInt(StarsKey(levelCount), stars);
}

void WinStars::UpdateAwsPlayerInfo() {
    GameEvent<events::StarsScored>::Send({levelCount, stars});
}

}  // namespace zv
