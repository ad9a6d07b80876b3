// Readers of the effect and bullet configuration files.
#include "effects/effect_config.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/json_check.h"
#include "engine/json_fields.h"
#include "util/log.h"

namespace {

// A path or an object in place: a string is checked as an asset path.
const rapidjson::Value* Member(const rapidjson::Value& fields, const char* key) {
    const rapidjson::Value* v = engine::json::Member(fields, key);
    // Noted before the null test below, and for strings only, because an object written in place
    // is not a path.
    if (v && v->IsString()) engine::json::FieldAudit::Note(fields, key, engine::json::FieldKind::AssetPath);
    // An explicit JSON null counts as an absent key, so callers need a single null check.
    return v && !v->IsNull() ? v : nullptr;
}

// Turns the parsed value back into JSON text, because Prefab::Parse is given text and not a
// rapidjson value.
std::string Text(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A template: a path, or an object description written in place.
AssetRef<engine::Prefab> ReadTemplate(const rapidjson::Value& fields, const char* key, const std::string& owner) {
    const rapidjson::Value* v = Member(fields, key);
    if (!v) return {};
    if (v->IsString()) return AssetRef<engine::Prefab>::Path(v->GetString());
    // Names the source in messages: key "hitDecalPrefab" in a config called "Spark" gives
    // "Spark.hitDecalPrefab".
    const std::string origin = owner + "." + key;
    if (v->IsObject()) {
        const std::string name = engine::json::String(*v, "name", key);
        // A description that yields no prefab ends as an empty reference, the same result as a
        // missing key.
        if (auto prefab = engine::Prefab::Parse(Text(*v), name, origin)) return AssetRef<engine::Prefab>(prefab);
        return {};
    }
    // Reached by numbers, arrays and booleans. A missing or null key returned earlier without a
    // message.
    util::LogError("[EffectConfig] {0}: a template is a path or an object description", origin);
    return {};
}

// A sound: the path of an AudioConfig asset, or its fields in place (named by "name").
AssetRef<AudioConfig> ReadSound(const rapidjson::Value& fields, const char* key, const std::string& owner) {
    const rapidjson::Value* v = Member(fields, key);
    if (!v) return {};
    if (v->IsString()) return AssetRef<AudioConfig>::Path(v->GetString());
    // Without a "name" field the sound is named after its owner and key, so it can still be told
    // apart.
    if (v->IsObject()) return AssetRef<AudioConfig>(AudioConfig::FromFields(*v, engine::json::String(*v, "name", owner + "." + key)));
    util::LogError("[EffectConfig] {0}.{1}: a sound is a path or an object", owner, key);
    return {};
}

}  // namespace

namespace effects {
void RegisterEffectConfig() {
    // Each scalar passes its current value as the fallback, which keeps the defaults in the class
    // declaration as the single place to change them.
    engine::DataAssetRegistry::Register<EffectConfig>("EffectConfig", [](EffectConfig& c, const rapidjson::Value& f) {
        c.prefab = ReadTemplate(f, "prefab", c.GetName());
        c.audio = ReadSound(f, "audio", c.GetName());
        c.unscaleTime = engine::json::Bool(f, "unscaleTime", c.unscaleTime);
        c.sortingOrder = engine::json::Int(f, "sortingOrder", c.sortingOrder);
        c.onlyFollowPosition = engine::json::Bool(f, "onlyFollowPosition", c.onlyFollowPosition);
    });
    // The four templates and three sounds are read independently, so a bullet may leave out any of
    // them and get an empty reference there.
    engine::DataAssetRegistry::Register<BulletConfig>("BulletConfig", [](BulletConfig& c, const rapidjson::Value& f) {
        c.fireEffectPrefab = ReadTemplate(f, "fireEffectPrefab", c.GetName());
        c.flyEffectPrefab = ReadTemplate(f, "flyEffectPrefab", c.GetName());
        c.hitEffectPrefab = ReadTemplate(f, "hitEffectPrefab", c.GetName());
        c.hitDecalPrefab = ReadTemplate(f, "hitDecalPrefab", c.GetName());
        c.bulletMass = engine::json::Float(f, "bulletMass", c.bulletMass);
        c.bulletHitForce = engine::json::Float(f, "bulletHitForce", c.bulletHitForce);
        c.fireAudio = ReadSound(f, "fireAudio", c.GetName());
        c.flyAudio = ReadSound(f, "flyAudio", c.GetName());
        c.hitAudio = ReadSound(f, "hitAudio", c.GetName());
    });
    engine::DataAssetRegistry::Register<SpineConfig>("SpineConfig", [](SpineConfig& c, const rapidjson::Value& f) {
        // A value that is not a string is ignored without a message and data stays as it was,
        // unlike in ReadTemplate.
        if (const rapidjson::Value* v = Member(f, "data"); v && v->IsString())
            c.data = AssetRef<engine::SkeletonDataAsset>::Path(v->GetString());
    });
}
}  // namespace effects
