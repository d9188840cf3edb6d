#include "game/level/play/Glass.h"
