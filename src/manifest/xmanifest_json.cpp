// The manifest's JSON form. Reading is a SAX pass straight into the records: the
// manifest holds some 100,000 entries and is read at every boot and after every
// update, so no document tree is built.
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <limits>

#include "engine/json_document.h"
#include "manifest/xmanifest.h"
#include "util/log.h"

namespace {

using Info = XManifest::XManifestInfo;

enum class Section { None, Packs, Files, Scenes, SpritePacks, Rules };

enum class Field {
    Unknown, Checksum, Name, Location, CacheType, PackageType, CompressionType, Size, Sha256,
    Files, Dependencies, Bundle, RealName, Packable, Directory, Rule, RuleName,
};

Section SectionOf(std::string_view key) {
    if (key == "packs") return Section::Packs;
    if (key == "files") return Section::Files;
    if (key == "scenes") return Section::Scenes;
    if (key == "spritePacks") return Section::SpritePacks;
    if (key == "bundleRules") return Section::Rules;
    return Section::None;
}

Field FieldOf(Section section, std::string_view key) {
    if (section == Section::Rules) {
        if (key == "directory") return Field::Directory;
        if (key == "rule") return Field::Rule;
        if (key == "_rule") return Field::RuleName;
        return Field::Unknown;
    }
    if (key == "checksum") return Field::Checksum;
    if (key == "name") return Field::Name;
    if (key == "location") return Field::Location;
    if (key == "cacheType") return Field::CacheType;
    if (key == "packageType") return Field::PackageType;
    if (key == "compressionType") return Field::CompressionType;
    if (key == "size") return Field::Size;
    if (key == "sha256") return Field::Sha256;
    switch (section) {
        case Section::Packs:
            if (key == "files") return Field::Files;
            if (key == "dependencies") return Field::Dependencies;
            break;
        case Section::Scenes:
            if (key == "bundle") return Field::Bundle;
            break;
        case Section::SpritePacks:
            if (key == "realName") return Field::RealName;
            if (key == "packable") return Field::Packable;
            break;
        default:
            break;
    }
    return Field::Unknown;
}

// Events of the reader, checked against the layout: top object > section arrays >
// record objects > string arrays. Unknown keys are skipped whatever they hold; a
// value of the wrong type fails the whole text.
class ManifestHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ManifestHandler> {
public:
    explicit ManifestHandler(Info& info) : info_(info) {}

    bool StartObject() {
        if (Skipping()) return Nest();
        switch (level_) {
            case Level::Start: level_ = Level::Top; return true;
            case Level::SectionArray: return BeginRecord();
            default: return false;
        }
    }
    bool EndObject(rapidjson::SizeType) {
        if (Skipping()) return Unnest();
        if (level_ == Level::Record) {
            EndRecord();
            level_ = Level::SectionArray;
            return true;
        }
        if (level_ == Level::Top) {
            level_ = Level::Done;
            return true;
        }
        return false;
    }
    bool StartArray() {
        if (Skipping()) return Nest();
        if (level_ == Level::Top && section_ != Section::None) {
            level_ = Level::SectionArray;
            if (section_ == Section::Rules) info_.bundleRules.emplace();
            return true;
        }
        if (level_ == Level::Record) {
            list_ = ListFor(field_);
            if (!list_) return false;
            scratch_.clear();
            level_ = Level::StringArray;
            return true;
        }
        return false;
    }
    bool EndArray(rapidjson::SizeType) {
        if (Skipping()) return Unnest();
        if (level_ == Level::StringArray) {
            // One allocation of the exact size instead of the growth steps of push_back.
            list_->assign(std::make_move_iterator(scratch_.begin()), std::make_move_iterator(scratch_.end()));
            level_ = Level::Record;
            return true;
        }
        if (level_ == Level::SectionArray) {
            level_ = Level::Top;
            return true;
        }
        return false;
    }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        if (skipDepth_ > 0) return true;
        std::string_view key(s, length);
        if (level_ == Level::Top) {
            section_ = SectionOf(key);
            if (section_ == Section::None) skipNext_ = true;
        } else if (level_ == Level::Record) {
            field_ = FieldOf(section_, key);
            if (field_ == Field::Unknown) skipNext_ = true;
        } else {
            return false;
        }
        return true;
    }
    bool String(const char* s, rapidjson::SizeType length, bool) {
        if (Skipping()) return Scalar();
        if (level_ == Level::StringArray) {
            scratch_.emplace_back(s, length);
            return true;
        }
        if (level_ != Level::Record) return false;
        std::string* target = StringFor(field_);
        if (!target) return false;
        target->assign(s, length);
        return true;
    }
    bool Null() {
        if (Skipping()) return Scalar();
        switch (level_) {
            case Level::Top:  // a null list
                if (section_ == Section::Rules) info_.bundleRules.reset();
                return true;
            case Level::SectionArray:  // a null record carries nothing
            case Level::StringArray:   // nor does a null path
                return true;
            case Level::Record:
                if (field_ == Field::Packable) sprite_->packable.reset();
                else if (!StringFor(field_) && !ListFor(field_)) return false;
                return true;
            default:
                return false;
        }
    }
    bool Uint(unsigned u) { return Number(u); }
    bool Int(int i) { return Number(i); }
    bool Uint64(uint64_t u) { return u <= uint64_t(std::numeric_limits<int64_t>::max()) && Number(int64_t(u)); }
    bool Int64(int64_t i) { return Number(i); }
    bool Double(double) { return Skipping() ? Scalar() : false; }
    bool Bool(bool) { return Skipping() ? Scalar() : false; }

    bool Complete() const { return level_ == Level::Done; }

private:
    enum class Level { Start, Top, SectionArray, Record, StringArray, Done };

    // Skipping an unknown key's value: a scalar ends it, a container ends at its close.
    bool Skipping() const { return skipNext_ || skipDepth_ > 0; }
    bool Scalar() {
        if (skipDepth_ == 0) skipNext_ = false;
        return true;
    }
    bool Nest() {
        skipNext_ = false;
        ++skipDepth_;
        return true;
    }
    bool Unnest() {
        --skipDepth_;
        return true;
    }

    bool BeginRecord() {
        switch (section_) {
            case Section::Packs: entry_ = pack_ = info_.packs.emplace_back(std::make_shared<XManifest::Pack>()).get(); break;
            case Section::Files: entry_ = info_.files.emplace_back(std::make_shared<XManifest::File>()).get(); break;
            case Section::Scenes: entry_ = scene_ = info_.scenes.emplace_back(std::make_shared<XManifest::Scene>()).get(); break;
            case Section::SpritePacks:
                entry_ = sprite_ = info_.spritePacks.emplace_back(std::make_shared<XManifest::SpritePack>()).get();
                break;
            case Section::Rules: entry_ = nullptr; rule_ = &info_.bundleRules->emplace_back(); break;
            case Section::None: return false;
        }
        level_ = Level::Record;
        return true;
    }
    void EndRecord() { entry_ = nullptr; pack_ = nullptr; scene_ = nullptr; sprite_ = nullptr; rule_ = nullptr; }

    std::string* StringFor(Field f) {
        switch (f) {
            case Field::Name: return entry_ ? &entry_->name : nullptr;
            case Field::Sha256: return entry_ ? &entry_->sha256 : nullptr;
            case Field::Bundle: return &scene_->bundle;
            case Field::RealName: return &sprite_->realName;
            case Field::Directory: return &rule_->directory;
            case Field::RuleName: return &rule_->_rule;
            default: return nullptr;
        }
    }
    std::vector<std::string>* ListFor(Field f) {
        switch (f) {
            case Field::Files: return &pack_->files;
            case Field::Dependencies: return &pack_->dependencies;
            case Field::Packable: return &sprite_->packable.emplace();
            default: return nullptr;
        }
    }

    bool Number(int64_t v) {
        if (Skipping()) return Scalar();
        if (level_ != Level::Record) return false;
        constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
        constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
        constexpr int64_t kUintMax = std::numeric_limits<uint32_t>::max();
        const bool isInt = v >= kIntMin && v <= kIntMax;
        const bool isUint = v >= 0 && v <= kUintMax;
        switch (field_) {
            case Field::Checksum: if (!isUint) return false; entry_->checksum = uint32_t(v); return true;
            case Field::Size: if (!isUint) return false; entry_->size = uint32_t(v); return true;
            case Field::Location: if (!isInt) return false; entry_->location = XManifest::Location(v); return true;
            case Field::CacheType: if (!isInt) return false; entry_->cacheType = XManifest::CacheType(v); return true;
            case Field::PackageType: if (!isInt) return false; entry_->packageType = XManifest::PackageType(v); return true;
            case Field::CompressionType:
                if (!isInt) return false;
                entry_->compressionType = XManifest::CompressionType(v);
                return true;
            case Field::Rule: if (!isInt) return false; rule_->rule = BundlePackRuleDefine(v); return true;
            default: return false;
        }
    }

    Info& info_;
    Level level_ = Level::Start;
    Section section_ = Section::None;
    Field field_ = Field::Unknown;
    bool skipNext_ = false;
    int skipDepth_ = 0;
    XManifest::Entry* entry_ = nullptr;
    XManifest::Pack* pack_ = nullptr;
    XManifest::Scene* scene_ = nullptr;
    XManifest::SpritePack* sprite_ = nullptr;
    BundlePackRule* rule_ = nullptr;
    std::vector<std::string>* list_ = nullptr;
    std::vector<std::string> scratch_;
};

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

XManifest::XManifestInfo XManifest::XManifestInfo::Init() {
    XManifestInfo info;
    info.bundleRules.emplace();
    return info;
}

namespace {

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

size_t BomLength(const std::string& json) { return json.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

}  // namespace

std::optional<XManifest::XManifestInfo> XManifest::XManifestInfo::Parse(const std::string& json) {
    // The text is NUL-terminated, which lets the reader use its fastest stream.
    rapidjson::StringStream stream(json.c_str() + BomLength(json));
    return ParseStream<rapidjson::kParseDefaultFlags>(stream);
}

std::optional<XManifest::XManifestInfo> XManifest::XManifestInfo::ParseInPlace(std::string& json) {
    rapidjson::InsituStringStream stream(json.data() + BomLength(json));
    return ParseStream<rapidjson::kParseInsituFlag>(stream);
}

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
