#pragma once
// Values every shader can read, set by name (headless: kept for whoever asks).
#include <string>

#include <glm/glm.hpp>

namespace engine {

class Shader final {
public:
    static void SetGlobalFloat(const std::string& name, float value);
    // 0 when never set.
    static float GetGlobalFloat(const std::string& name);
    static void SetGlobalVector(const std::string& name, const glm::vec4& value);
    static glm::vec4 GetGlobalVector(const std::string& name);
};

}  // namespace engine
