#include "game/hints/Level.h"
