// GHelper's device facts.
#include "engine/application.h"
#include "engine/settings.h"
#include "util/ghelper.h"

bool GHelper::IsLowMemoryDevice() { return engine::SystemInfo::systemMemorySize() < 1100; }

// The path ends in a slash, so callers can append a file name directly.
std::string GHelper::GetPersistentDataPath() { return engine::Application::PersistentDataPath() + "/"; }
