#include "game/core/Glass.h"
