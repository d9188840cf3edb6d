#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// The level panel's "watch the best run" button: on the panel object, it shows `button` while
/// the panel's level has a best run kept (ReplayStore), and a press leaves the menu to watch it;
/// the replay's leave button comes back to the menu.
class BestRunButton : public Behaviour {
  public:
    /// Carries the menu's MainMenu (the panel's level, the leaving transition).
    Ref<GameObject> mainMenu;
    Ref<GameObject> button;

    void Update() override;
    void Watch();

  private:
    int shownFor_ = -1;  // the level whose best run was last looked for
    bool has_ = false;
    bool leaving_ = false;
};

}  // namespace zv
