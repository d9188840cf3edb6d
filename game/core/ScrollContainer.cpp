#include "game/core/ScrollContainer.h"
