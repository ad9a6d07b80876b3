// GHelper's device facts.
#include "core/ghelper_system.h"

#include "engine/application.h"
#include "engine/settings.h"

// Answers from the engine on each call; a memory size of 1099 counts as low, 1100 does not.
bool GHelperSystem::IsLowMemoryDevice() { return engine::SystemInfo::systemMemorySize() < 1100; }

std::string GHelperSystem::GetPersistentDataPath() { return engine::Application::PersistentDataPath() + "/"; }
