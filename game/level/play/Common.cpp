/*
 * Writes bumperCount into Gameplay's bumperText, if that component is found.
 */
#include "game/level/play/Common.h"

#include "game/level/play/Gameplay.h"

namespace zv {

void Common::Awake() {
    if (!gameplay) return;
    if (auto* g = gameplay->GetComponent<Gameplay>()) g->bumperText = bumperCount;
}

}  // namespace zv
