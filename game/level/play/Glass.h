#pragma once
#include "engine/core/Component.h"

namespace zv {

/// Marks the glass drawn over the goal cup. No fields, no behaviour.
class Glass : public Behaviour {};

}  // namespace zv
