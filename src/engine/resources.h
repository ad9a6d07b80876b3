#pragma once
// Built-in resources of the app package, addressed by name without extension.
#include <optional>
#include <string>

namespace engine {

class Resources final {
public:
    // The text of the built-in resource `name` (file "<name>", "<name>.txt", "<name>.json"
    // or "<name>.bytes" in the built-in folder), or nothing when there is none.
    static std::optional<std::string> LoadText(const std::string& name);
};

}  // namespace engine
