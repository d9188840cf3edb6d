#include "game/art/GameArt.h"

#include "game/art/ArtKit.h"

namespace zv {

void RegisterGameArt() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    art::RegisterBallArt();
    art::RegisterBoardArt();
    art::RegisterUiArt();
    art::RegisterEffectArt();
}

namespace {
// The sprite registry is a function-local static, so it is ready whenever this runs.
const bool kRegistered = (RegisterGameArt(), true);
}  // namespace

}  // namespace zv
