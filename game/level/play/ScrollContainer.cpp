#include "game/level/play/ScrollContainer.h"
