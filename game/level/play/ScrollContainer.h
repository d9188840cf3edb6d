#pragma once
#include "engine/core/Component.h"

namespace zv {

/// Marks the level's board. No fields, no behaviour.
class ScrollContainer : public Behaviour {};

}  // namespace zv
