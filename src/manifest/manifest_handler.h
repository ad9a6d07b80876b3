/*
 * Turns the events of a rapidjson reader into manifest records, with no document tree in between.
 * RecordGuard stands in front, counts open containers, checks strings when asked to, and passes
 * the events on to ManifestHandler. There a bracket outside skipped values moves the level up or
 * down, a key picks the section or field, and the value after it is written through a pointer to
 * the open record. A false return stops the parse, and records appended before that stay in the
 * caller's Info. A whole text is finished when Complete() is true; the record-by-record form is
 * ready for its next value when BetweenRecords() is true.
 */
#pragma once
// The SAX handler that reads the manifest's JSON form straight into records. It
// reads a whole text, or, for the parallel reader, the records of one section
// array one by one (each record parsed as a root value).
#include <rapidjson/reader.h>

#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/json_document.h"
#include "manifest/xmanifest.h"

namespace manifest_detail {

using Info = XManifest::XManifestInfo;

// The sections of the top object, and the keys of their records.
enum class Section { None, Packs, Files, Scenes, SpritePacks, Rules };

// A new value needs a key in FieldOf and a target in StringFor, ListFor or Number; without a
// target, a value given for it fails the text.
enum class Field {
    Unknown,
    Checksum,
    Name,
    Location,
    CacheType,
    PackageType,
    CompressionType,
    Size,
    Sha256,
    Files,
    Dependencies,
    Bundle,
    RealName,
    Packable,
    Directory,
    Rule,
    RuleName,
};

// The match is exact, so "Packs" gives None. Key answers None by skipping the value that follows
// instead of failing.
inline Section SectionOf(std::string_view key) {
    if (key == "packs") return Section::Packs;
    if (key == "files") return Section::Files;
    if (key == "scenes") return Section::Scenes;
    if (key == "spritePacks") return Section::SpritePacks;
    if (key == "bundleRules") return Section::Rules;
    return Section::None;
}

// Rules return before the common keys are tried: "name" in a rule is Unknown, which keeps the
// setters from using entry_ while it is null. In the same way "files" is a field in a pack but is
// skipped in a scene.
inline Field FieldOf(Section section, std::string_view key) {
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
        default: break;
    }
    return Field::Unknown;
}

// Events of the reader, checked against the layout: top object > section arrays >
// record objects > string arrays. Unknown keys are skipped whatever they hold; a
// value of the wrong type fails the whole text.
class ManifestHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ManifestHandler> {
public:
    // Records are appended to what info already holds; nothing is cleared first. The handler keeps
    // a reference, so info must outlive it.
    explicit ManifestHandler(Info& info) : info_(info) {}
    // Records of one section, each parsed as its own root value.
    ManifestHandler(Info& info, Section section) : info_(info), level_(Level::SectionArray), section_(section) {}

    // An object is accepted as the root and as an element of a section array. Elsewhere, outside
    // skipped values, it fails the text: {"packs": {}} arrives at level Top and ends in the
    // default case.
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
            // Both forms return to this level, so the next root value of the record-by-record form
            // is taken just like the next element of an array.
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
            // Even an empty array makes the list present, unlike null, which resets it. A second
            // "bundleRules" key replaces the first list, while the other sections append.
            if (section_ == Section::Rules) info_.bundleRules.emplace();
            return true;
        }
        if (level_ == Level::Record) {
            // Asking for packable already creates a new empty list, so "packable": [] ends as
            // present and empty. A field that takes no list, such as name, gives null and fails.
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
        // The depth alone is enough here: skipNext_ is set by a key and cleared by its value, so
        // it is never pending when another key arrives.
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
        // The bytes belong to the reader, so they are copied. When a key is repeated in a record,
        // the last value wins.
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
                // Packable comes first because ListFor would create the very list that null has to
                // remove. Other string and list fields keep their value on null, and a null
                // number, such as "size": null, fails the text.
                if (field_ == Field::Packable) sprite_->packable.reset();
                else if (!StringFor(field_) && !ListFor(field_))
                    return false;
                return true;
            default: return false;
        }
    }
    // Integer events are widened to int64_t, so the range checks in Number serve them all.
    bool Uint(unsigned u) { return Number(u); }
    bool Int(int i) { return Number(i); }
    bool Uint64(uint64_t u) { return u <= uint64_t(std::numeric_limits<int64_t>::max()) && Number(int64_t(u)); }
    bool Int64(int64_t i) { return Number(i); }
    // No field takes a fraction or a truth value. The reader reports 10.0 as a double, so "size":
    // 10.0 fails where 10 passes.
    bool Double(double) { return Skipping() ? Scalar() : false; }
    bool Bool(bool) { return Skipping() ? Scalar() : false; }

    bool Complete() const { return level_ == Level::Done; }
    // Between records of a section array (the state of the record-by-record reader).
    bool BetweenRecords() const { return level_ == Level::SectionArray && skipDepth_ == 0 && !skipNext_; }

private:
    enum class Level { Start, Top, SectionArray, Record, StringArray, Done };

    // Skipping an unknown key's value: a scalar ends it, a container ends at its close.
    bool Skipping() const { return skipNext_ || skipDepth_ > 0; }
    bool Scalar() {
        if (skipDepth_ == 0) skipNext_ = false;
        return true;
    }
    // The pending flag is traded for a depth that lasts until the container closes. For an unknown
    // key with {"a": [1]}, the object makes the depth 1 and the array 2, the number leaves it
    // alone, and the two closes bring it back to 0.
    bool Nest() {
        skipNext_ = false;
        ++skipDepth_;
        return true;
    }
    bool Unnest() {
        --skipDepth_;
        return true;
    }

    // The record is appended before its fields are read, so {} still yields a record with default
    // values.
    bool BeginRecord() {
        switch (section_) {
            case Section::Packs:
                // The shared_ptr keeps the pack at a fixed place on the heap, so entry_ and pack_
                // stay valid when the vector grows.
                entry_ = pack_ = info_.packs.emplace_back(std::make_shared<XManifest::Pack>()).get();
                break;
            case Section::Files: entry_ = info_.files.emplace_back(std::make_shared<XManifest::File>()).get(); break;
            case Section::Scenes:
                entry_ = scene_ = info_.scenes.emplace_back(std::make_shared<XManifest::Scene>()).get();
                break;
            case Section::SpritePacks:
                entry_ = sprite_ = info_.spritePacks.emplace_back(std::make_shared<XManifest::SpritePack>()).get();
                break;
            case Section::Rules:
                entry_ = nullptr;
                // The list must exist by now. StartArray creates it for a whole text, but a
                // handler constructed on Section::Rules sees no array start, so its caller has to.
                // rule_ points into the vector itself and holds only until the next rule is
                // appended.
                rule_ = &info_.bundleRules->emplace_back();
                break;
            case Section::None: return false;
        }
        level_ = Level::Record;
        return true;
    }
    void EndRecord() {
        entry_ = nullptr;
        pack_ = nullptr;
        scene_ = nullptr;
        sprite_ = nullptr;
        rule_ = nullptr;
    }

    // Null means that the field takes no string. The pointers of single kinds are used unchecked
    // because FieldOf yields such a field only in its own section, where BeginRecord has set the
    // pointer.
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
        // Ranges are checked before narrowing. A checksum of 4294967295 passes, while 4294967296
        // and -1 fail; a location may be -1 but fails at 2147483648.
        const bool isInt = v >= kIntMin && v <= kIntMax;
        const bool isUint = v >= 0 && v <= kUintMax;
        switch (field_) {
            case Field::Checksum:
                if (!isUint) return false;
                entry_->checksum = uint32_t(v);
                return true;
            case Field::Size:
                if (!isUint) return false;
                entry_->size = uint32_t(v);
                return true;
            case Field::Location:
                if (!isInt) return false;
                // Only the 32-bit range is checked for the enumerations; a number that matches no
                // enumerator is stored as it is.
                entry_->location = XManifest::Location(v);
                return true;
            case Field::CacheType:
                if (!isInt) return false;
                entry_->cacheType = XManifest::CacheType(v);
                return true;
            case Field::PackageType:
                if (!isInt) return false;
                entry_->packageType = XManifest::PackageType(v);
                return true;
            case Field::CompressionType:
                if (!isInt) return false;
                entry_->compressionType = XManifest::CompressionType(v);
                return true;
            case Field::Rule:
                if (!isInt) return false;
                rule_->rule = BundlePackRuleDefine(v);
                return true;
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
    // Collects the strings of the open list. It is cleared but not freed, so its capacity serves
    // the lists of later records too.
    std::vector<std::string> scratch_;
};

// Forwards events with a bound on nesting, like engine::json::DepthLimiter, and
// checks strings for surrogates only when the text may hold one (a raw 0xED byte
// or a \u escape): most manifests hold neither, and the check is a scan per string.
template <bool CheckSurrogates>
class RecordGuard {
public:
    // Skipped containers count as well, which bounds nesting that ManifestHandler itself accepts
    // at any depth. A pack's file list is at depth 4 in a whole text but at depth 2 when the pack
    // is a root value, so equal strictness needs a maxDepth lower by 2 there.
    RecordGuard(ManifestHandler& inner, unsigned maxDepth) : inner_(inner), maxDepth_(maxDepth) {}
    bool Null() { return inner_.Null(); }
    bool Bool(bool b) { return inner_.Bool(b); }
    bool Int(int i) { return inner_.Int(i); }
    bool Uint(unsigned i) { return inner_.Uint(i); }
    bool Int64(int64_t i) { return inner_.Int64(i); }
    bool Uint64(uint64_t i) { return inner_.Uint64(i); }
    bool Double(double d) { return inner_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return inner_.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return Text(s, n) && inner_.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return Text(s, n) && inner_.Key(s, n, copy); }
    bool StartObject() { return Enter() && inner_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return inner_.EndObject(members);
    }
    bool StartArray() { return Enter() && inner_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return inner_.EndArray(elements);
    }

private:
    bool Text(const char* s, size_t n) const {
        // The reader has resolved escapes by now, so raw and escaped surrogates are both seen as
        // bytes.
        if constexpr (CheckSurrogates) return !engine::json::HasEncodedSurrogate(s, n);
        return true;
    }
    // The count is not taken back on failure, since false ends the parse.
    bool Enter() { return ++depth_ <= maxDepth_; }
    ManifestHandler& inner_;
    unsigned maxDepth_;
    unsigned depth_ = 0;
};

// True when text may decode to a surrogate: it holds a 0xED byte or a backslash
// (only a \u escape can make one; a text without backslashes needs no closer look).
inline bool MayHoldSurrogate(const char* s, size_t n) {
    // A true answer may be a false alarm: \n, or a Hangul letter whose UTF-8 form starts with
    // 0xED, costs the extra scans but changes no result.
    return std::memchr(s, 0xED, n) != nullptr || std::memchr(s, '\\', n) != nullptr;
}

}  // namespace manifest_detail
