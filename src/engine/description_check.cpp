/*
 * Finds mistakes in the text of a scene, prefab, data asset or sprite atlas by running the
 * engine's own readers on it and noting what they ask for. CheckDescription silences the log,
 * picks the checker for the kind and sorts what it found by position. Each checker parses first
 * and gives up on text it cannot parse or whose basic structure is wrong, since the later steps
 * rely on both. Object trees are then audited through callbacks given to the TreeBuilder, while
 * data assets and atlases use a FieldAudit whose results go through Report.
 */
#include "engine/description_check.h"

#include <algorithm>
#include <exception>
#include <optional>

#include <rapidjson/document.h>

#include "engine/component_registry.h"
#include "engine/data_asset.h"
#include "engine/detail/scene_builder.h"
#include "engine/json_document.h"
#include "engine/services.h"
#include "engine/sprite_atlas.h"
#include "util/log_sink.h"

namespace engine {

namespace {

using Findings = std::vector<json::Finding>;

// What the readers do besides reading stays out of the caller's run: a root of
// their own for the scratch objects and what they ask for (an atlas, a clip),
// and no log (they complain of what the game would set up around them; the
// findings say what is wrong with the file).
class Scratch {
public:
    // Members are initialised in the order they are declared, so the log is already silent when
    // root_ is constructed. The former sink and console setting are kept for the destructor.
    Scratch()
        : sink_(util::SetLogSink([](util::LogLevel, std::string_view) {})), console_(util::SetLogConsole(false)) {}
    ~Scratch() {
        // Members are destroyed only after the destructor's body, which would be after the log is
        // restored; the explicit reset ends the root while it is still silent.
        root_.reset();  // what its states say as they go is the readers' too
        util::SetLogConsole(console_);
        util::SetLogSink(std::move(sink_));
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

private:
    util::LogSink sink_;
    bool console_;
    std::optional<Services> root_{std::in_place};
};

// The text parsed as the game parses it, with its member names' places.
struct Located {
    rapidjson::Document doc;
    // Filled by the parse and passed to KeyLocator, which uses it to give findings a place in the
    // text.
    std::vector<size_t> keyEnds;
};

// The flags let each kind follow its own syntax: scenes and prefabs may contain comments, data
// assets and atlases may not. A failure adds one finding at the offset where parsing stopped.
template <unsigned Flags>
bool Parse(std::string_view text, Located& located, Findings& out) {
    const json::ParseOutcome parsed = json::Parse<Flags>(located.doc, text, json::kMaxDepth, &located.keyEnds);
    if (parsed) return true;
    out.push_back(json::At(text, parsed.offset, parsed.Message()));
    return false;
}

void Report(const json::KeyLocator& at, const json::FieldAudit& audit, const rapidjson::Value& fields,
            std::string_view owner, const PathExists& pathExists, Findings& out) {
    // Fields the readers did not ask for are marked as warnings; other issues are errors.
    for (auto& issue : audit.Check(fields, owner)) out.push_back(at.At(*issue.name, issue.message, issue.unknown));
    // An empty pathExists turns the asset path check off.
    if (!pathExists) return;
    for (auto& field : audit.AssetPaths(fields))
        if (!pathExists(field.path))
            out.push_back(at.At(*field.name, "\"" + field.path + "\" names no asset of the project (field of " +
                                                 std::string(owner) + ")"));
}

Findings CheckObjects(DescriptionKind kind, std::string_view text, const PathExists& pathExists) {
    Findings out;
    Located located;
    if (!Parse<rapidjson::kParseCommentsFlag>(text, located, out)) return out;
    const rapidjson::Document& doc = located.doc;
    // Structure first: the builder reads only validated descriptions.
    const json::KeyLocator at(text, doc, located.keyEnds);
    // The validator points this at the offending value. If it stays null, the error is placed at
    // the start of the text.
    const rapidjson::Value* near = nullptr;
    std::string error =
        kind == DescriptionKind::Scene ? detail::ValidateScene(doc, "", &near) : detail::ValidateObject(doc, "", &near);
    if (!error.empty()) {
        // With an empty location prefix, a message can start with a bare separator: ": no name"
        // becomes "no name".
        if (error.rfind(": ", 0) == 0) error.erase(0, 2);
        out.push_back(near ? at.At(*near, error) : json::At(text, 0, error));
        return out;
    }
    detail::TreeBuilder builder("check");
    builder.CheckFields({[&](const rapidjson::Value& name, std::string message, bool warning) {
                             out.push_back(at.At(name, std::move(message), warning));
                         },
                         pathExists});
    // A prefab is a single object at the top level, whereas a scene keeps its objects in a list
    // and may have unknown members beside it, which give only warnings.
    if (kind == DescriptionKind::Prefab) {
        builder.Build(doc);
    } else {
        for (const auto& m : doc.GetObject())
            if (m.name != "name" && m.name != "objects")
                out.push_back(
                    at.At(m.name, "unknown member \"" + std::string(m.name.GetString()) + "\" of the scene", true));
    }
    if (auto objects = doc.FindMember("objects"); kind == DescriptionKind::Scene && objects != doc.MemberEnd()) {
        // GetArray requires an array, so this relies on the validation above having passed.
        for (const auto& o : objects->value.GetArray()) builder.Build(o);
    }
    // Fields are read after every tree is built, because a reader may look up an object in another
    // tree by its path.
    builder.ReadFields();
    return out;
}

Findings CheckDataAsset(std::string_view text, const PathExists& pathExists) {
    Findings out;
    Located located;
    if (!Parse<rapidjson::kParseDefaultFlags>(text, located, out)) return out;
    const rapidjson::Document& doc = located.doc;
    if (!doc.IsObject())
        return {json::At(text, 0, "a data asset is a JSON object {\"class\": ..., \"fields\": {...}}")};
    const json::KeyLocator at(text, doc, located.keyEnds);
    auto cls = doc.FindMember("class");
    if (cls == doc.MemberEnd() || !cls->value.IsString()) {
        // A "class" of the wrong type is reported at the member itself; a missing one has no place
        // of its own and goes to the start of the text.
        if (cls != doc.MemberEnd()) return {at.At(cls->name, "\"class\" is not a string")};
        return {json::At(text, 0, "the data asset names no \"class\"")};
    }
    const std::string className = cls->value.GetString();
    auto asset = DataAssetRegistry::Create(className);
    if (!asset) {
        std::string message = "unknown data class \"" + className + "\"";
        if (auto near = NearestName(className, DataAssetRegistry::ClassNames()); !near.empty())
            message += " (did you mean \"" + near + "\"?)";
        return {at.At(cls->name, message)};
    }
    for (const auto& m : doc.GetObject())
        if (m.name != "class" && m.name != "fields")
            out.push_back(
                at.At(m.name, "unknown member \"" + std::string(m.name.GetString()) + "\" of a data asset", true));
    // A file without "fields" is read as if it had an empty object, so the class's reader and the
    // audit still run.
    static const rapidjson::Value none(rapidjson::kObjectType);
    const rapidjson::Value* fields = &none;
    if (auto f = doc.FindMember("fields"); f != doc.MemberEnd()) {
        if (!f->value.IsObject()) {
            out.push_back(at.At(f->name, "\"fields\" is not an object"));
            return out;
        }
        fields = &f->value;
    }
    // The audit must exist before the reader runs: it is not passed along, but collects the
    // lookups made during its lifetime.
    json::FieldAudit audit;
    try {
        DataAssetRegistry::ReadFields(className, *asset, *fields);
    } catch (const std::exception& e) {
        // A throwing reader becomes a finding at "class" and skips Report, since the audit would
        // cover only the lookups made before the exception.
        out.push_back(at.At(cls->name, className + " could not be read: " + e.what()));
        return out;
    }
    Report(at, audit, *fields, className, pathExists, out);
    return out;
}

Findings CheckSpriteAtlas(std::string_view text) {
    Findings out;
    Located located;
    if (!Parse<rapidjson::kParseDefaultFlags>(text, located, out)) return out;
    const rapidjson::Document& doc = located.doc;
    if (!doc.IsObject()) return {json::At(text, 0, "a sprite atlas is a JSON object")};
    const json::KeyLocator at(text, doc, located.keyEnds);
    json::FieldAudit audit;
    // The content builder reads the optional list of packable paths itself.
    json::FieldAudit::Note(doc, "packable", json::FieldKind::Array);
    if (!SpriteAtlas::FromDocument(doc, "check", "check")) {
        out.push_back(json::At(text, 0, "a sprite of the atlas has no name"));
        return out;
    }
    // The empty pathExists means that paths in an atlas are not looked up.
    Report(at, audit, doc, "the sprite atlas", {}, out);
    if (auto sprites = doc.FindMember("sprites"); sprites != doc.MemberEnd() && sprites->value.IsArray())
        for (const auto& s : sprites->value.GetArray()) Report(at, audit, s, "a sprite", {}, out);
    return out;
}

// Edit distance between two names, counting insertions, deletions and replacements, with a single
// row of the table in memory. Case matters, and two swapped letters cost 2.
size_t Distance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // Before this assignment row[j] still belongs to the previous letter of a, and
            // diagonal holds that row's value one column back. The three candidates are a
            // deletion, an insertion and a replacement, the last being free when the letters
            // match.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

// Returns an empty string when nothing is close enough. The comparison is strict, so the earliest
// of equally close names wins: "Movr" finds "Mover" at distance 1. Very short names match loosely,
// as any two names of two letters are within the limit.
std::string NearestName(std::string_view name, const std::vector<std::string>& names) {
    std::string best;
    size_t bestDistance = 3;  // at most two slips
    for (const auto& candidate : names)
        if (const size_t d = Distance(name, candidate); d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    return best;
}

std::vector<json::Finding> CheckDescription(DescriptionKind kind, std::string_view text, const PathExists& pathExists) {
    Findings out;
    {
        // The inner block ends the scratch state before sorting, and also if a checker throws, so
        // the caller's log and Services are back when the function is left. The findings outlive
        // it in out.
        Scratch scratch;
        switch (kind) {
            case DescriptionKind::Scene:
            case DescriptionKind::Prefab: out = CheckObjects(kind, text, pathExists); break;
            case DescriptionKind::DataAsset: out = CheckDataAsset(text, pathExists); break;
            case DescriptionKind::SpriteAtlas: out = CheckSpriteAtlas(text); break;
        }
    }
    // A stable sort keeps findings at the same line and column in the order they were made.
    std::stable_sort(out.begin(), out.end(), [](const json::Finding& a, const json::Finding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return out;
}

}  // namespace engine
