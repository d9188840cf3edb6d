#include "game/level/play/BumperText.h"
