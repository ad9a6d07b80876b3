// Reading a big manifest on several threads. The text is cut between records of
// its section arrays; each thread reads its part record by record. A cut is found
// by a quick look (a comma, then a record's opening brace) and guessed to lie in
// the section whose keys its next record holds, so it is only a guess: the part
// before a cut starts where the whole text's reading would be, and it accepts the
// cut only when its own reading arrives there between two records of the guessed
// section. Part by part from the start, every cut is thus proven before its part
// counts. Any surprise gives up, and the caller reads the text in one pass: the
// result, and every error message, is always the one pass's.
#include "manifest/chunked_parse.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "manifest/manifest_handler.h"

namespace manifest_detail {

namespace {

constexpr size_t kCutSearch = 1 << 16;  // how far past its target a cut is looked for

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The section a record belongs to by the keys only one kind of record carries.
class KeyProbe : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, KeyProbe> {
public:
    bool StartObject() { return ++depth_, true; }
    bool EndObject(rapidjson::SizeType) { return --depth_, true; }
    bool StartArray() { return ++depth_, true; }
    bool EndArray(rapidjson::SizeType) { return --depth_, true; }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        if (depth_ != 1) return true;
        const std::string_view key(s, n);
        if (key == "files" || key == "dependencies") section = Section::Packs;
        else if (key == "bundle")
            section = Section::Scenes;
        else if (key == "realName" || key == "packable")
            section = Section::SpritePacks;
        else if (key == "directory" || key == "rule" || key == "_rule")
            section = Section::Rules;
        return true;
    }
    Section section = Section::Files;

private:
    int depth_ = 0;
};

// A top key read as a root string value.
class KeyCapture : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, KeyCapture> {
public:
    bool Default() { return false; }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        key.assign(s, n);
        return true;
    }
    std::string key;
};

// A value under an unknown top key: skipped whatever it holds.
class SkipAll : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SkipAll> {};

struct Cut {
    size_t comma;     // the separator before the record, NUL while the parts are read
    Section section;  // the guessed section of the record after it
};

// The first plausible cut in [from, from + kCutSearch), or none.
std::optional<Cut> FindCut(TextSpan text, size_t from) {
    const size_t stop = std::min(text.size(), from + kCutSearch);
    for (size_t at = from; at < stop; ++at) {
        const void* hit = std::memchr(text.data() + at, ',', stop - at);
        if (!hit) return std::nullopt;
        at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        size_t q = at + 1;
        while (q < text.size() && IsSpace(text[q])) ++q;
        if (q >= text.size() || text[q] != '{') continue;
        size_t r = q + 1;
        while (r < text.size() && IsSpace(text[r])) ++r;
        if (r >= text.size() || text[r] != '"') continue;
        KeyProbe probe;
        engine::json::DepthLimiter<KeyProbe> limited(probe, engine::json::kMaxDepth);
        rapidjson::StringStream stream(text.c_str() + q);
        rapidjson::Reader reader;
        if (!reader.Parse<rapidjson::kParseStopWhenDoneFlag>(stream, limited)) continue;
        if (probe.section == Section::Rules) continue;  // the rules stay whole in one part
        return Cut{at, probe.section};
    }
    return std::nullopt;
}

// What one part read, and where it stopped.
struct Part {
    Info info;
    bool ok = false;
    bool rulesSeen = false;  // the part set or reset the rules: its rules are the latest
    bool stopped = false;    // stopped at its cut (not at the end of the text)
    Section stoppedIn = Section::None;
};

// Reads one part: from the start of the text (section None) or from the first record
// after a cut, up to the next cut (a NUL at `limit`) or the end of the text.
template <bool CheckSurrogates>
class PartReader {
public:
    PartReader(TextSpan text, size_t begin, size_t limit, Part& part)
        : p_(text.c_str() + begin), limit_(text.c_str() + limit), end_(text.c_str() + text.size()), part_(part) {}

    bool Run(Section in) {
        bool afterValue = false;
        if (in == Section::None) {
            Space();
            if (*p_ != '{') return false;
            ++p_;
            Space();
            if (*p_ == '}') return ++p_, End();
        } else {
            if (!Records(in)) return false;
            if (part_.stopped) return true;
            afterValue = true;
        }
        for (;;) {
            if (afterValue) {
                Space();
                if (*p_ == '}') return ++p_, End();
                if (*p_ != ',') return false;
                ++p_;
                Space();
            }
            afterValue = true;
            if (!TopMember()) return false;
            if (part_.stopped) return true;
        }
    }

private:
    void Space() {
        while (IsSpace(*p_)) ++p_;
    }
    bool End() {
        Space();
        return p_ == end_;
    }
    bool Null() {
        if (std::strncmp(p_, "null", 4) != 0) return false;
        p_ += 4;
        return true;
    }

    template <class Handler>
    bool Value(Handler& handler) {
        rapidjson::StringStream stream(p_);
        rapidjson::Reader reader;
        const bool ok = !reader.Parse<rapidjson::kParseStopWhenDoneFlag>(stream, handler).IsError();
        p_ += stream.Tell();
        return ok;
    }

    bool TopMember() {
        if (*p_ != '"') return false;
        KeyCapture capture;
        if (!Value(capture)) return false;
        if constexpr (CheckSurrogates)
            if (engine::json::HasEncodedSurrogate(capture.key.data(), capture.key.size())) return false;
        Space();
        if (*p_ != ':') return false;
        ++p_;
        Space();
        const Section section = SectionOf(capture.key);
        if (section == Section::None) {
            SkipAll skip;
            engine::json::DepthLimiter<SkipAll> limited(skip, engine::json::kMaxDepth - 1);
            return Value(limited);
        }
        if (*p_ == 'n') {
            if (!Null()) return false;
            if (section == Section::Rules) {
                part_.info.bundleRules.reset();
                part_.rulesSeen = true;
            }
            return true;
        }
        if (*p_ != '[') return false;
        ++p_;
        if (section == Section::Rules) {
            part_.info.bundleRules.emplace();
            part_.rulesSeen = true;
        }
        return Records(section);
    }

    // Records of a section array up to its ']' (taken) or the cut.
    bool Records(Section section) {
        ManifestHandler handler(part_.info, section);
        // The top object and the section array are the two levels above a record.
        RecordGuard<CheckSurrogates> guarded(handler, engine::json::kMaxDepth - 2);
        Space();
        if (*p_ == ']') return ++p_, true;
        for (;;) {
            if (*p_ == '{') {
                if (!Value(guarded) || !handler.BetweenRecords()) return false;
            } else if (!Null()) {
                return false;
            }
            Space();
            if (p_ == limit_) {
                part_.stopped = true;
                part_.stoppedIn = section;
                return true;
            }
            if (*p_ == ']') return ++p_, true;
            if (*p_ != ',') return false;
            ++p_;
            Space();
        }
    }

    const char* p_;
    const char* limit_;
    const char* end_;
    Part& part_;
};

void ReadPart(TextSpan text, size_t begin, size_t limit, Section in, Part& part) {
    const bool check = MayHoldSurrogate(text.data() + begin, limit - begin);
    part.ok = check ? PartReader<true>(text, begin, limit, part).Run(in)
                    : PartReader<false>(text, begin, limit, part).Run(in);
}

template <class T>
void Append(std::vector<T>& into, std::vector<T>& from) {
    into.insert(into.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

std::optional<Info> ParseInParts(TextSpan text, size_t begin, unsigned parts, const PartHook* onPart) {
    if (parts < 2 || text.size() <= begin) return std::nullopt;
    std::vector<Cut> cuts;
    const size_t span = (text.size() - begin) / parts;
    for (unsigned k = 1; k < parts; ++k) {
        const size_t target = std::max(begin + span * k, cuts.empty() ? begin : cuts.back().comma + 1);
        if (std::optional<Cut> cut = FindCut(text, target)) cuts.push_back(*cut);
    }
    if (cuts.empty()) return std::nullopt;

    for (const Cut& cut : cuts) text[cut.comma] = '\0';
    std::vector<Part> read(cuts.size() + 1);
    {
        std::vector<std::jthread> workers;
        workers.reserve(cuts.size());
        for (size_t k = 1; k <= cuts.size(); ++k) {
            const size_t from = cuts[k - 1].comma + 1;
            const size_t limit = k < cuts.size() ? cuts[k].comma : text.size();
            workers.emplace_back([text, &read, &cuts, from, limit, k, onPart] {
                size_t at = from;
                while (IsSpace(text[at])) ++at;
                ReadPart(text, at, limit, cuts[k - 1].section, read[k]);
                if (onPart && read[k].ok) (*onPart)(k, read[k].info);
            });
        }
        ReadPart(text, begin, cuts[0].comma, Section::None, read[0]);
        if (onPart && read[0].ok) (*onPart)(0, read[0].info);
    }
    for (const Cut& cut : cuts) text[cut.comma] = ',';

    for (size_t k = 0; k < read.size(); ++k) {
        const bool last = k + 1 == read.size();
        if (!read[k].ok || read[k].stopped == last) return std::nullopt;
        if (!last && read[k].stoppedIn != cuts[k].section) return std::nullopt;
    }
    Info info;
    size_t packs = 0, files = 0, scenes = 0, sprites = 0;
    for (const Part& part : read) {
        packs += part.info.packs.size();
        files += part.info.files.size();
        scenes += part.info.scenes.size();
        sprites += part.info.spritePacks.size();
    }
    info.packs.reserve(packs);
    info.files.reserve(files);
    info.scenes.reserve(scenes);
    info.spritePacks.reserve(sprites);
    for (Part& part : read) {
        Append(info.packs, part.info.packs);
        Append(info.files, part.info.files);
        Append(info.scenes, part.info.scenes);
        Append(info.spritePacks, part.info.spritePacks);
        if (part.rulesSeen) info.bundleRules = std::move(part.info.bundleRules);
    }
    return info;
}

}  // namespace manifest_detail
