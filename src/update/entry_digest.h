#pragma once
// The SHA-256 a signed release gives an entry (XManifest::Entry::sha256),
// checked after its CRC-32: a file forged to match the CRC-32 does not match
// it. A big file is hashed on a worker thread while frames go on, a small one
// at once (a thousand small files must not take a thousand frames). `logPrefix` names the caller in the one error line of a mismatch.
#include <string>

#include "engine/task.h"
#include "manifest/xmanifest.h"

// True when the file has the entry's digest, or the entry has none and the
// package trusts no keys (core/build_keys.h).
engine::Task<bool> CheckEntryDigest(const XManifest::Entry& entry, std::string path, std::string logPrefix);
