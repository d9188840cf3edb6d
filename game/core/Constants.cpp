#include "game/core/Constants.h"
