#pragma once
// The one check of a name from an archive or a manifest before it becomes a
// path below a folder of ours: not empty, relative, "/"-separated, no empty,
// "." or ".." segment (they name a folder, or the same file twice, never a
// file), no backslash, colon (a drive) or NUL. Used by the update, the
// packaged-resource extraction and ZIP extraction alike.
#include <string_view>

bool IsSafeEntryName(std::string_view name);
