/*
 * Compares the fields present in a JSON object with those its readers asked for, and gives
 * problems a position in the text. Member reports each request to the thread's innermost
 * FieldAudit; Check and AssetPaths then go through what was recorded. KeyLocator maps a member
 * name back to its offset. Objects and names are matched by address, so the document must stay
 * alive and unmodified from reading to reporting.
 */
#include "engine/json_check.h"

#include <algorithm>

namespace engine::json {

namespace {

thread_local FieldAudit* current = nullptr;

bool NumbersOf(const rapidjson::Value& v, rapidjson::SizeType low, rapidjson::SizeType high) {
    if (!v.IsArray() || v.Size() < low || v.Size() > high) return false;
    return std::all_of(v.Begin(), v.End(), [](const rapidjson::Value& e) { return e.IsNumber(); });
}

bool Fits(const rapidjson::Value& v, FieldKind kind) {
    if (v.IsNull()) return true;  // "not set": every reader keeps its default
    switch (kind) {
        case FieldKind::Any: return true;
        case FieldKind::Number: return v.IsNumber();
        // IsInt accepts only 32-bit signed integers: 3.0 and 3000000000 both fail.
        case FieldKind::Integer: return v.IsInt();
        case FieldKind::Bool: return v.IsBool();
        case FieldKind::String:
        case FieldKind::AssetPath: return v.IsString();
        case FieldKind::Vec2: return NumbersOf(v, 2, 2);
        case FieldKind::Vec3: return NumbersOf(v, 3, 3);
        case FieldKind::Vec4: return NumbersOf(v, 4, 4);
        case FieldKind::Rotation: return NumbersOf(v, 3, 4);
        case FieldKind::Object: return v.IsObject();
        case FieldKind::Array: return v.IsArray();
    }
    return true;
}

const char* KindText(FieldKind kind) {
    switch (kind) {
        case FieldKind::Any: return "any value";
        case FieldKind::Number: return "a number";
        case FieldKind::Integer: return "an integer";
        case FieldKind::Bool: return "true or false";
        case FieldKind::String: return "a string";
        case FieldKind::AssetPath: return "an asset path";
        case FieldKind::Vec2: return "an array of 2 numbers";
        case FieldKind::Vec3: return "an array of 3 numbers";
        case FieldKind::Vec4: return "an array of 4 numbers";
        case FieldKind::Rotation: return "an array of 3 or 4 numbers";
        case FieldKind::Object: return "an object";
        case FieldKind::Array: return "an array";
    }
    return "?";
}

const char* ValueText(const rapidjson::Value& v) {
    if (v.IsString()) return "a string";
    if (v.IsBool()) return "a boolean";
    // Integers must be tested before IsNumber, which is true for them as well.
    if (v.IsInt() || v.IsInt64() || v.IsUint64()) return "an integer";
    if (v.IsNumber()) return "a number";
    if (v.IsArray()) return "an array";
    if (v.IsObject()) return "an object";
    return "null";
}

// Counts member names in text order until `name`; true when found.
bool Walk(const rapidjson::Value& v, const rapidjson::Value& name, size_t& index) {
    if (v.IsObject()) {
        for (const auto& m : v.GetObject()) {
            // Compared by address, not text, so equal keys in different objects stay distinct. In
            // {"a":{"b":1},"c":2} the indexes are a 0, b 1, c 2.
            if (&m.name == &name) return true;
            ++index;
            if (Walk(m.value, name, index)) return true;
        }
    } else if (v.IsArray()) {
        for (const auto& e : v.GetArray())
            if (Walk(e, name, index)) return true;
    }
    return false;
}

}  // namespace

std::string Finding::Format(std::string_view file) const {
    std::string out(file);
    if (line) out += ":" + std::to_string(line);
    if (line && column) out += ":" + std::to_string(column);
    return out + ": " + message;
}

Finding At(std::string_view text, size_t offset, std::string message, bool warning) {
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    const size_t newline = before.rfind('\n');
    Finding f;
    f.line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    f.column = before.size() - (newline == std::string_view::npos ? 0 : newline + 1) + 1;
    f.message = std::move(message);
    f.warning = warning;
    return f;
}

// Walk's index is used to look up `keyEnds_`, so both must count keys in the same order, nested
// ones included. Returns npos when the name is not in the tree or has no recorded end.
size_t KeyLocator::OffsetOf(const rapidjson::Value& name) const {
    size_t index = 0;
    if (!Walk(root_, name, index) || index >= keyEnds_.size()) return std::string_view::npos;
    // Back from the closing quote to the opening one that is not escaped.
    size_t end = keyEnds_[index];
    if (end < 2 || end > text_.size()) return std::string_view::npos;
    for (size_t i = end - 2; i-- > 0;) {
        if (text_[i] != '"') continue;
        size_t slashes = 0;
        while (i > slashes && text_[i - slashes - 1] == '\\') ++slashes;
        // An odd run of backslashes means the quote is escaped and belongs to the key, as in a\"b;
        // an even run, zero included, leaves it a real quote.
        if (slashes % 2 == 0) return i;
    }
    return 0;
}

Finding KeyLocator::At(const rapidjson::Value& name, std::string message, bool warning) const {
    const size_t offset = OffsetOf(name);
    // The message is kept even when the key cannot be located; only the position is left at its
    // defaults.
    if (offset == std::string_view::npos) {
        Finding f;
        f.message = std::move(message);
        f.warning = warning;
        return f;
    }
    return json::At(text_, offset, std::move(message), warning);
}

// Audits nest like a stack: each remembers the one it replaces and its destructor restores it.
// They must therefore end in reverse order, on the thread that made them.
FieldAudit::FieldAudit() : outer_(current) { current = this; }
FieldAudit::~FieldAudit() { current = outer_; }

// Only the innermost audit gets the note; with none active, reading costs no record. The key is
// copied, but the object is kept as a bare address.
void FieldAudit::Note(const rapidjson::Value& object, std::string_view key, FieldKind kind) {
    if (current) current->asked_.push_back({&object, std::string(key), kind});
}

// Looks at direct members only, so a nested object needs its own call. A field asked for but
// absent raises no issue.
std::vector<FieldAudit::Issue> FieldAudit::Check(const rapidjson::Value& fields, std::string_view owner) const {
    std::vector<Issue> issues;
    if (!fields.IsObject()) return issues;
    for (const auto& m : fields.GetObject()) {
        const std::string_view key(m.name.GetString(), m.name.GetStringLength());
        const Asked* first = nullptr;
        bool fits = false;
        for (const Asked& a : asked_) {
            if (a.object != &fields || a.key != key) continue;
            // A key may be asked for as several kinds, and fitting one is enough. If none fits,
            // the message names the first: asked as number, then string, the value true is
            // reported as "a boolean, not a number".
            if (!first) first = &a;
            if (Fits(m.value, a.kind)) {
                fits = true;
                break;
            }
        }
        const std::string quoted = "\"" + std::string(key) + "\"";
        if (!first) issues.push_back({&m.name, "unknown field " + quoted + " of " + std::string(owner), true});
        else if (!fits)
            issues.push_back({&m.name,
                              "field " + quoted + " of " + std::string(owner) + " is " + ValueText(m.value) + ", not " +
                                  KindText(first->kind),
                              false});
    }
    return issues;
}

std::vector<FieldAudit::PathField> FieldAudit::AssetPaths(const rapidjson::Value& fields) const {
    std::vector<PathField> paths;
    if (!fields.IsObject()) return paths;
    for (const auto& m : fields.GetObject()) {
        if (!m.value.IsString()) continue;
        const std::string_view key(m.name.GetString(), m.name.GetStringLength());
        for (const Asked& a : asked_)
            if (a.object == &fields && a.key == key && a.kind == FieldKind::AssetPath) {
                paths.push_back({&m.name, std::string(m.value.GetString(), m.value.GetStringLength())});
                // Stops at the first match, so a path that was read twice is listed once.
                break;
            }
    }
    return paths;
}

// The kind is only recorded, not enforced: a value of another type is still returned, and the
// caller must test it. Null means the key is absent or `object` is not an object.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* key, FieldKind kind) {
    if (!object.IsObject()) return nullptr;
    FieldAudit::Note(object, key, kind);
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

}  // namespace engine::json
