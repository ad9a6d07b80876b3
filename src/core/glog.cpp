/*
 * Passes finished messages to the engine log, so logging callers need not include it.
 */
#include "core/glog.h"

#include "engine/log.h"

void GLog::WriteInfo(const std::string& message) { engine::Log::Info(message); }
void GLog::WriteError(const std::string& message) { engine::Log::Error(message); }
