#pragma once
// UTF-8 text seen as the UTF-16 code units the scripts' string functions count.
#include <string>
#include <string_view>

// Decodes UTF-8 into UTF-16. Code points above U+FFFF become surrogate pairs;
// each maximal ill-formed byte sequence (stray continuation bytes, overlong
// forms, encoded surrogates, values above U+10FFFF, truncated sequences)
// becomes one U+FFFD, the way browsers and .NET decode.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Encodes UTF-16 as UTF-8. A surrogate without its partner has no UTF-8 form
// and becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
