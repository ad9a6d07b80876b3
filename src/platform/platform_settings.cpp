#include "platform/platform_settings.h"

namespace {
PlatformSettings& Storage() {
    static PlatformSettings settings;
    return settings;
}
}  // namespace

PlatformSettings& PlatformSettings::Current() { return Storage(); }

void PlatformSettings::Reset() { Storage() = PlatformSettings{}; }
