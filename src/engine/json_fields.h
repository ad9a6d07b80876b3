#pragma once
// Small readers for component fields in scene descriptions: a missing or
// mistyped field yields the given default.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <rapidjson/document.h>

namespace engine::json {

float Float(const rapidjson::Value& obj, const char* key, float def);
int32_t Int(const rapidjson::Value& obj, const char* key, int32_t def);
bool Bool(const rapidjson::Value& obj, const char* key, bool def);
std::string String(const rapidjson::Value& obj, const char* key, const std::string& def = {});
// The path of another asset ("combat/shot_clip.wav"); salvo-pack checks that the project holds it.
std::string AssetPath(const rapidjson::Value& obj, const char* key, const std::string& def = {});
glm::vec2 Vec2(const rapidjson::Value& obj, const char* key, glm::vec2 def);
glm::vec3 Vec3(const rapidjson::Value& obj, const char* key, glm::vec3 def);
glm::vec4 Vec4(const rapidjson::Value& obj, const char* key, glm::vec4 def);
// [x, y, z] Euler degrees or [x, y, z, w] quaternion.
glm::quat Rotation(const rapidjson::Value& obj, const char* key, glm::quat def);

}  // namespace engine::json
