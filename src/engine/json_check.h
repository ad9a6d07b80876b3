#pragma once
// Checking a description against what its reader reads. The readers of
// components, data assets and settings are the only statement of their fields,
// so the check watches them: while a FieldAudit is open on a thread, every
// json:: field reader (json_fields.h) and json::Member notes the key and the
// kind of value it takes, and the audit then names the members nobody asked for
// and the values of the wrong kind. Places come from the member names' offsets,
// which json::Parse records on request (json_document.h).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

namespace engine::json {

enum class FieldKind { Any, Number, Integer, Bool, String, Vec2, Vec3, Vec4, Rotation, Object, Array, AssetPath };

// One thing wrong with a file, at a place of its text.
struct Finding {
    size_t line = 0;    // 1-based; 0: no place
    size_t column = 0;  // 1-based, in bytes; 0: the line only
    std::string message;
    bool warning = false;  // an unknown field; an error only when checking strictly
    // "file:line:column: message" ("file:line: message", "file: message" with less of a place).
    std::string Format(std::string_view file) const;
};

// The 1-based line and byte column of an offset of text.
Finding At(std::string_view text, size_t offset, std::string message, bool warning = false);

// Where the member names of a parsed document stand, from the ends json::Parse
// recorded (in text order, which is the order of a depth-first walk of the DOM).
class KeyLocator {
public:
    KeyLocator(std::string_view text, const rapidjson::Value& root, const std::vector<size_t>& keyEnds)
        : text_(text), root_(root), keyEnds_(keyEnds) {}
    // A finding at the opening quote of `name`, a member name inside the document.
    Finding At(const rapidjson::Value& name, std::string message, bool warning = false) const;
    std::string_view text() const { return text_; }

private:
    size_t OffsetOf(const rapidjson::Value& name) const;
    std::string_view text_;
    const rapidjson::Value& root_;
    const std::vector<size_t>& keyEnds_;
};

class FieldAudit {
public:
    struct Issue {
        const rapidjson::Value* name;  // the member's name, inside the checked object
        std::string message;
        bool unknown;  // never asked for (else: of the wrong kind)
    };
    struct PathField {
        const rapidjson::Value* name;
        std::string path;
    };

    FieldAudit();  // opens on this thread; audits nest, the innermost notes
    ~FieldAudit();
    FieldAudit(const FieldAudit&) = delete;
    FieldAudit& operator=(const FieldAudit&) = delete;

    // Called by the readers; nothing happens without an open audit.
    static void Note(const rapidjson::Value& object, std::string_view key, FieldKind kind);

    // The members of `fields` no reader asked for and those of a kind none took.
    // `owner` names what the fields belong to in the messages ("Text", "EffectConfig").
    std::vector<Issue> Check(const rapidjson::Value& fields, std::string_view owner) const;
    // The members of `fields` read as asset paths, with their text.
    std::vector<PathField> AssetPaths(const rapidjson::Value& fields) const;

private:
    struct Asked {
        const rapidjson::Value* object;
        std::string key;
        FieldKind kind;
    };
    std::vector<Asked> asked_;
    FieldAudit* outer_;
};

// A member read by hand, noted for an open audit; null when absent.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* key, FieldKind kind = FieldKind::Any);

}  // namespace engine::json
