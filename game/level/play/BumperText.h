#pragma once
#include "engine/core/Component.h"

namespace zv {

/// Marks the bumper counter label. No fields, no behaviour.
class BumperText : public Behaviour {};

}  // namespace zv
