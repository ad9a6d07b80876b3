/*
 * Turns members of a JSON object into engine values, falling back to the caller's default when a
 * member is absent or of the wrong type. Each reader fetches through Member with the kind it
 * takes, so an open FieldAudit learns of the key even when the default is returned. The vector and
 * rotation readers share Numbers.
 */
#include "engine/json_fields.h"

#include <limits>

#include "engine/json_check.h"
#include "engine/transform.h"

namespace engine::json {
namespace {
// Reads n numbers of an array into out; false unless the array has exactly n numbers.
bool Numbers(const rapidjson::Value* v, float* out, rapidjson::SizeType n) {
    if (!v || !v->IsArray() || v->Size() != n) return false;
    // Every element is checked before the first write, so [1, "a"] leaves out untouched.
    for (rapidjson::SizeType i = 0; i < n; ++i)
        if (!(*v)[i].IsNumber()) return false;
    for (rapidjson::SizeType i = 0; i < n; ++i) out[i] = (*v)[i].GetFloat();
    return true;
}
}  // namespace

float Float(const rapidjson::Value& obj, const char* key, float def) {
    auto* v = Member(obj, key, FieldKind::Number);
    if (!v || !v->IsNumber()) return def;
    // Past the float range: an infinity, not an undefined conversion.
    const double d = v->GetDouble();
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    // The lower bound is -max() because min() is the smallest positive normal float. -1e39 becomes
    // -infinity.
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}
int32_t Int(const rapidjson::Value& obj, const char* key, int32_t def) {
    auto* v = Member(obj, key, FieldKind::Integer);
    // IsInt holds only for whole numbers stored as 32-bit signed, so 3.0 and 3000000000 both yield
    // def.
    return v && v->IsInt() ? v->GetInt() : def;
}
bool Bool(const rapidjson::Value& obj, const char* key, bool def) {
    auto* v = Member(obj, key, FieldKind::Bool);
    return v && v->IsBool() ? v->GetBool() : def;
}
std::string String(const rapidjson::Value& obj, const char* key, const std::string& def) {
    auto* v = Member(obj, key, FieldKind::String);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : def;
}
std::string AssetPath(const rapidjson::Value& obj, const char* key, const std::string& def) {
    // The kind is what lets FieldAudit::AssetPaths pick this member out from plain strings.
    auto* v = Member(obj, key, FieldKind::AssetPath);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : def;
}
glm::vec2 Vec2(const rapidjson::Value& obj, const char* key, glm::vec2 def) {
    float f[2];
    return Numbers(Member(obj, key, FieldKind::Vec2), f, 2) ? glm::vec2(f[0], f[1]) : def;
}
glm::vec3 Vec3(const rapidjson::Value& obj, const char* key, glm::vec3 def) {
    float f[3];
    return Numbers(Member(obj, key, FieldKind::Vec3), f, 3) ? glm::vec3(f[0], f[1], f[2]) : def;
}
glm::vec4 Vec4(const rapidjson::Value& obj, const char* key, glm::vec4 def) {
    float f[4];
    return Numbers(Member(obj, key, FieldKind::Vec4), f, 4) ? glm::vec4(f[0], f[1], f[2], f[3]) : def;
}
glm::quat Rotation(const rapidjson::Value& obj, const char* key, glm::quat def) {
    const rapidjson::Value* v = Member(obj, key, FieldKind::Rotation);
    float f[4];
    // The array's length picks the form; a missing member or any other length fails both tests and
    // yields def.
    if (Numbers(v, f, 3)) return Transform::EulerToQuat(glm::vec3(f[0], f[1], f[2]));
    // glm::quat takes w first, so [0, 0, 0, 2] becomes quat(2, 0, 0, 0) and normalizes to the
    // identity.
    if (Numbers(v, f, 4)) return glm::normalize(glm::quat(f[3], f[0], f[1], f[2]));  // [x, y, z, w]
    return def;
}

}  // namespace engine::json
