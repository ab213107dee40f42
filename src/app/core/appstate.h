// Moved to core/appstate.h; kept only until every include names the new place.
#pragma once
#include "core/appstate.h"
