#pragma once
// Reading a big manifest text on several threads (see chunked_parse.cpp).
#include <functional>
#include <optional>
#include <string>

#include "manifest/xmanifest.h"

namespace manifest_detail {

// A NUL-terminated text that may be written to (text[size] is the NUL).
struct TextSpan {
    char* ptr;
    size_t length;
    char* data() const { return ptr; }
    const char* c_str() const { return ptr; }
    size_t size() const { return length; }
    char& operator[](size_t i) const { return ptr[i]; }
};

// The manifest read from text[begin..] in up to `parts` parts at once, exactly as one
// pass would read it; nothing when it could not be cut or a part read otherwise than
// the one pass would (the caller then reads it in one pass). The text is left as it was.
// `onPart`, when given, sees each part's records on the part's thread as soon as they
// are read (part 0 first in the text); it counts only when the whole read succeeds.
using PartHook = std::function<void(size_t part, const XManifest::XManifestInfo& records)>;
std::optional<XManifest::XManifestInfo> ParseInParts(TextSpan text, size_t begin, unsigned parts,
                                                     const PartHook* onPart = nullptr);

// The most parts ParseInPlace makes when it picks the number itself.
inline constexpr unsigned kMaxAutoParts = 8;

// XManifestInfo::ParseInPlace on a text of any storage; `inParts` tells whether the
// result was read in parts (and `onPart` saw all of it, in parts).
std::optional<XManifest::XManifestInfo> ParseInPlace(TextSpan text, unsigned threads, const PartHook* onPart = nullptr,
                                                     bool* inParts = nullptr);

}  // namespace manifest_detail
