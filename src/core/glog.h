#pragma once
// GLog: the name scripts know the log facade by (bound in core_lua.cpp). Its
// Log, Info, LogError and Enable forward to util/log.h, which C++ code calls.
class GLog final {};
