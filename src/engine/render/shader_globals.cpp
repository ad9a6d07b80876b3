/*
 * Keeps named floats and vectors in the current Services object, looked up on each call.
 */
#include "engine/render/shader_globals.h"

#include <map>

#include "engine/services.h"

namespace engine {
namespace {

// The two maps are separate, so one name can hold both a float and a vector.
struct Globals {
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, glm::vec4, std::less<>> vectors;
};
Globals& G() { return Services::Current().Get<Globals>(); }

}  // namespace

void Shader::SetGlobalFloat(const std::string& name, float value) { G().floats[name] = value; }
float Shader::GetGlobalFloat(const std::string& name) {
    // Reading uses find, because operator[] would add an entry for an unknown name.
    const auto it = G().floats.find(name);
    return it != G().floats.end() ? it->second : 0.0f;
}
void Shader::SetGlobalVector(const std::string& name, const glm::vec4& value) { G().vectors[name] = value; }
glm::vec4 Shader::GetGlobalVector(const std::string& name) {
    const auto it = G().vectors.find(name);
    return it != G().vectors.end() ? it->second : glm::vec4(0.0f);
}
}  // namespace engine
