// The manifest's JSON form. Reading is a SAX pass straight into the records: the
// manifest holds some 100,000 entries and is read at every boot and after every
// update, so no document tree is built.
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <limits>
#include <thread>

#include "engine/json_document.h"
#include "manifest/chunked_parse.h"
#include "manifest/manifest_handler.h"
#include "manifest/xmanifest.h"
#include "util/log.h"

namespace {

using Info = XManifest::XManifestInfo;
using manifest_detail::ManifestHandler;

// The explicit length lets a string that holds a zero byte be written whole.
template <class Writer>
void WriteString(Writer& w, const std::string& s) {
    w.String(s.data(), rapidjson::SizeType(s.size()));
}

template <class Writer>
void WriteStrings(Writer& w, const std::vector<std::string>& list) {
    w.StartArray();
    for (const std::string& s : list) WriteString(w, s);
    w.EndArray();
}

// Writes the fields that all kinds share into an object the caller has opened and will close.
// Enums go out as numbers, so renumbering one changes what stored manifests mean.
template <class Writer>
void WriteBase(Writer& w, const XManifest::Entry& e) {
    w.Key("checksum"); w.Uint(e.checksum);
    w.Key("name"); WriteString(w, e.name);
    w.Key("location"); w.Int(int32_t(e.location));
    w.Key("cacheType"); w.Int(int32_t(e.cacheType));
    w.Key("packageType"); w.Int(int32_t(e.packageType));
    w.Key("compressionType"); w.Int(int32_t(e.compressionType));
    w.Key("size"); w.Uint(e.size);
    // Only signed releases carry it: every other manifest keeps its bytes.
    if (!e.sha256.empty()) { w.Key("sha256"); WriteString(w, e.sha256); }
}

// Follows the pointers in the lists without a check, so none may be null. Keys come in a fixed
// order and entries in list order, so equal content gives equal text.
template <class Writer>
void WriteInfo(Writer& w, const Info& info) {
    w.StartObject();
    w.Key("packs");
    w.StartArray();
    for (const auto& p : info.packs) {
        w.StartObject();
        WriteBase(w, *p);
        w.Key("files"); WriteStrings(w, p->files);
        w.Key("dependencies"); WriteStrings(w, p->dependencies);
        w.EndObject();
    }
    w.EndArray();
    w.Key("files");
    w.StartArray();
    for (const auto& f : info.files) {
        w.StartObject();
        WriteBase(w, *f);
        w.EndObject();
    }
    w.EndArray();
    w.Key("scenes");
    w.StartArray();
    for (const auto& s : info.scenes) {
        w.StartObject();
        WriteBase(w, *s);
        w.Key("bundle"); WriteString(w, s->bundle);
        w.EndObject();
    }
    w.EndArray();
    w.Key("spritePacks");
    w.StartArray();
    for (const auto& s : info.spritePacks) {
        w.StartObject();
        WriteBase(w, *s);
        w.Key("realName"); WriteString(w, s->realName);
        // No list and an empty list stay apart: the first is written as null, the second as [].
        w.Key("packable");
        if (s->packable) WriteStrings(w, *s->packable);
        else w.Null();
        w.EndObject();
    }
    w.EndArray();
    w.Key("bundleRules");
    if (info.bundleRules) {
        w.StartArray();
        for (const BundlePackRule& r : *info.bundleRules) {
            w.StartObject();
            w.Key("directory"); WriteString(w, r.directory);
            w.Key("rule"); w.Int(int32_t(r.rule));
            w.Key("_rule"); WriteString(w, r._rule);
            w.EndObject();
        }
        w.EndArray();
    } else {
        w.Null();
    }
    w.EndObject();
}

}  // namespace

// Only the rules need work: the other lists start out empty, while an optional starts with no list
// at all, which would mean "keep the local rules".
XManifest::XManifestInfo XManifest::XManifestInfo::Init() {
    XManifestInfo info;
    info.bundleRules.emplace();
    return info;
}

namespace {

// The common end of both readers; the flags and the stream decide whether strings are copied or
// decoded in place. The handler fills info as the reader goes, so after a failure it may be half
// full and is dropped.
template <unsigned Flags, class Stream>
std::optional<XManifest::XManifestInfo> ParseStream(Stream& stream) {
    XManifest::XManifestInfo info;
    ManifestHandler handler(info);
    // Unknown keys are skipped whatever they hold, but the reader still recurses into them.
    engine::json::DepthLimiter<ManifestHandler> limited(handler, engine::json::kMaxDepth);
    rapidjson::Reader reader;
    rapidjson::ParseResult ok = reader.Parse<Flags>(stream, limited);
    if (!ok) {
        const engine::json::ParseOutcome outcome{ok.Code(), ok.Offset(), limited.tooDeep(), limited.loneSurrogate()};
        util::LogError("[XManifestInfo.Parse] {0} at {1}", outcome.Message(), ok.Offset());
        return std::nullopt;
    }
    if (!handler.Complete()) {
        util::LogError("[XManifestInfo.Parse] not a manifest object");
        return std::nullopt;
    }
    return info;
}

// The reader does not skip a UTF-8 byte order mark in these streams and would reject it as an
// invalid value.
size_t BomLength(const std::string& json) { return json.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

}  // namespace

std::optional<XManifest::XManifestInfo> XManifest::XManifestInfo::Parse(const std::string& json) {
    // The text is NUL-terminated, which lets the reader use its fastest stream.
    rapidjson::StringStream stream(json.c_str() + BomLength(json));
    return ParseStream<rapidjson::kParseDefaultFlags>(stream);
}

std::optional<XManifest::XManifestInfo> XManifest::XManifestInfo::ParseInPlace(std::string& json) {
    return ParseInPlace(json, 0);
}

std::optional<XManifest::XManifestInfo> XManifest::XManifestInfo::ParseInPlace(std::string& json, unsigned threads) {
    return manifest_detail::ParseInPlace({json.data(), json.size()}, threads);
}

// Tries the split read first and falls back to one pass, which also logs why a bad text failed.
// The buffer must end in a zero byte, as that is where the single pass stops.
std::optional<XManifest::XManifestInfo> manifest_detail::ParseInPlace(TextSpan json, unsigned threads,
                                                                      const PartHook* onPart, bool* inParts) {
    if (inParts) *inParts = false;
    // Below about a megabyte one pass takes a few milliseconds: threads would not pay.
    constexpr size_t kBytesPerThread = 1 << 20;
    if (threads == 0) {
        // hardware_concurrency may return 0 for "unknown", hence the floor of 1. With 8 cores, 5.5
        // MiB asks for 5 + 1 = 6 threads and 0.5 MiB for 0 + 1 = 1, the single pass, unless
        // kMaxAutoParts is lower. A count given by the caller is not capped here.
        const size_t cores = std::max(1u, std::thread::hardware_concurrency());
        threads = unsigned(std::min({cores, size_t(kMaxAutoParts), json.size() / kBytesPerThread + 1}));
    }
    const size_t bom = std::string_view(json.data(), json.size()).starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // The single pass below starts again at the front of the same buffer, so it counts on a
    // refused split having left the text undecoded.
    if (threads > 1)
        if (auto info = ParseInParts(json, bom, threads, onPart)) {
            if (inParts) *inParts = true;
            return info;
        }
    rapidjson::InsituStringStream stream(json.data() + bom);
    return ParseStream<rapidjson::kParseInsituFlag>(stream);
}

// The writers' methods are not virtual, so each form needs its own instance of WriteInfo; the two
// texts differ in white space alone.
std::string XManifest::XManifestInfo::ToJson(bool pretty) const {
    rapidjson::StringBuffer buffer;
    if (pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 2);
        WriteInfo(writer, *this);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        WriteInfo(writer, *this);
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}
