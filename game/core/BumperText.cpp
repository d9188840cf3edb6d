#include "game/core/BumperText.h"
