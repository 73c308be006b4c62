#include "engine/PriceHistory.h"
