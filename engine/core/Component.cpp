#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace zv {

Component::~Component() {
    // The object's lookups must not hand this component out once it is gone.
    if (!gameObject_) return;
    gameObject_->ComponentsChanged();
    // A live object's ancestors are all alive; a dying object's may be freed already.
    if (!gameObject_->destroyed_) gameObject_->transform_.TreeChanged();
}

Transform& Component::transform() const {
    return gameObject_->transform();
}

void Component::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (destroyed_ || !gameObject_->activeInHierarchy()) return;
    World& w = gameObject_->world();
    if (on)
        w.Wake(this);
    else if (live_)
        w.SetLive(this, false);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_->activeInHierarchy();
}

void Behaviour::StartRoutine(Routine routine) {
    gameObject()->world().StartRoutine(this, std::move(routine));
}

void Behaviour::StopAllRoutines() {
    gameObject()->world().StopRoutines(this);
}

void Behaviour::RegisterOperation(const std::string& name, std::function<void()> op) {
    operations_[name] = std::move(op);
}

bool Behaviour::CallOperation(const std::string& name) {
    auto it = operations_.find(name);
    if (it == operations_.end()) return false;
    auto op = it->second;  // the operation may register others
    op();
    return true;
}

}  // namespace zv
