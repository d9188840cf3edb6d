#include "game/base/Constants.h"
