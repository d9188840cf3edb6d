/*
 * Copies bumperCount into the Gameplay component's bumperText once, on waking, if there is one.
 */
#include "game/core/Common.h"

#include "game/core/Gameplay.h"

namespace zv {

void Common::Awake() {
    if (!gameplay) return;
    if (auto* g = gameplay->GetComponent<Gameplay>()) g->bumperText = bumperCount;
}

}  // namespace zv
