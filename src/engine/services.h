#pragma once
// The root that owns the process's state (util/services.h): it sits at the
// bottom so that every floor, the engine's included, keeps its state there.
#include "util/services.h"

namespace engine {
using Services = util::Services;
}  // namespace engine
