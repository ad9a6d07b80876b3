#pragma once
// Reading outside JSON into a RapidJSON DOM with a bound on nesting. RapidJSON's
// reader recurses once per level, so a few hundred kilobytes of "[[[[..." would
// overflow the stack; every reader of files and answers parses through here.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace engine::json {

// Deep enough for every format we read (a scene's objects nest two levels per child).
inline constexpr unsigned kMaxDepth = 256;

struct ParseOutcome {
    rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
    size_t offset = 0;
    bool tooDeep = false;
    bool loneSurrogate = false;
    unsigned maxDepth = kMaxDepth;
    explicit operator bool() const { return code == rapidjson::kParseErrorNone; }
    // What went wrong, without the offset.
    std::string Message() const;
};

// True when s holds the UTF-8 form of a surrogate code point (ED A0..ED BF).
inline bool HasEncodedSurrogate(const char* s, size_t n) {
    for (const void* hit = std::memchr(s, 0xED, n); hit;) {
        const auto* p = static_cast<const char*>(hit);
        const size_t at = static_cast<size_t>(p - s);
        if (at + 1 < n && static_cast<unsigned char>(p[1]) >= 0xA0) return true;
        hit = std::memchr(p + 1, 0xED, n - at - 1);
    }
    return false;
}

// Forwards SAX events to a handler and refuses (stops the reader) past maxDepth
// open arrays and objects, and at a string holding a surrogate: RapidJSON refuses
// a lone high surrogate escape but turns a lone low one (\udc00) into the bytes
// of the surrogate itself, which are not UTF-8 and which no writer takes back.
template <typename Handler>
class DepthLimiter {
public:
    DepthLimiter(Handler& inner, unsigned maxDepth) : inner_(inner), maxDepth_(maxDepth) {}
    // Also notes, for each member name in order, the offset just past its closing quote.
    void RecordKeys(const rapidjson::MemoryStream& stream, std::vector<size_t>& keyEnds) {
        stream_ = &stream;
        keyEnds_ = &keyEnds;
    }
    bool tooDeep() const { return tooDeep_; }
    bool loneSurrogate() const { return loneSurrogate_; }

    bool Null() { return inner_.Null(); }
    bool Bool(bool b) { return inner_.Bool(b); }
    bool Int(int i) { return inner_.Int(i); }
    bool Uint(unsigned i) { return inner_.Uint(i); }
    bool Int64(int64_t i) { return inner_.Int64(i); }
    bool Uint64(uint64_t i) { return inner_.Uint64(i); }
    bool Double(double d) { return inner_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return inner_.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return Text(s, n) && inner_.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) {
        if (keyEnds_) keyEnds_->push_back(stream_->Tell());
        return Text(s, n) && inner_.Key(s, n, copy);
    }
    bool StartObject() { return Enter() && inner_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) { --depth_; return inner_.EndObject(members); }
    bool StartArray() { return Enter() && inner_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { --depth_; return inner_.EndArray(elements); }

private:
    bool Text(const char* s, size_t n) {
        if (!HasEncodedSurrogate(s, n)) return true;
        loneSurrogate_ = true;
        return false;
    }
    bool Enter() {
        if (++depth_ <= maxDepth_) return true;
        tooDeep_ = true;
        return false;
    }
    Handler& inner_;
    unsigned maxDepth_;
    unsigned depth_ = 0;
    bool tooDeep_ = false;
    bool loneSurrogate_ = false;
    const rapidjson::MemoryStream* stream_ = nullptr;
    std::vector<size_t>* keyEnds_ = nullptr;
};

// Runs a SAX parse of text into handler with the depth bound. With keyEnds, the
// offset past each member name's closing quote, in the order of the text (KeyLocator).
template <unsigned Flags = rapidjson::kParseDefaultFlags, typename Handler>
ParseOutcome ParseSax(std::string_view text, Handler& handler, unsigned maxDepth = kMaxDepth,
                      std::vector<size_t>* keyEnds = nullptr) {
    rapidjson::MemoryStream memory(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
    DepthLimiter<Handler> limited(handler, maxDepth);
    if (keyEnds) limited.RecordKeys(memory, *keyEnds);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<Flags>(stream, limited);
    return {result.Code(), result.Offset(), limited.tooDeep(), limited.loneSurrogate(), maxDepth};
}

// Parses text into doc; on failure doc is left null.
template <unsigned Flags = rapidjson::kParseDefaultFlags>
ParseOutcome Parse(rapidjson::Document& doc, std::string_view text, unsigned maxDepth = kMaxDepth,
                   std::vector<size_t>* keyEnds = nullptr) {
    ParseOutcome outcome;
    auto generate = [&](rapidjson::Document& target) {
        outcome = ParseSax<Flags>(text, target, maxDepth, keyEnds);
        return static_cast<bool>(outcome);
    };
    doc.SetNull();
    doc.Populate(generate);
    if (!outcome) doc.SetNull();
    return outcome;
}

}  // namespace engine::json
