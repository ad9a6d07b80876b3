#pragma once
// Reading a big manifest text on several threads (see chunked_parse.cpp).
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
std::optional<XManifest::XManifestInfo> ParseInParts(TextSpan text, size_t begin, unsigned parts);

// XManifestInfo::ParseInPlace on a text of any storage.
std::optional<XManifest::XManifestInfo> ParseInPlace(TextSpan text, unsigned threads);

}  // namespace manifest_detail
