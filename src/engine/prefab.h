#pragma once
// An object template loaded as an asset (extension ".prefab"): one object tree
// in the scene description format, instantiated into scene objects.
#include <memory>
#include <string>

#include "engine/asset.h"

namespace engine {

class GameObject;
class ObjectTemplate;
class Transform;

class Prefab final : public Asset {
public:
    static constexpr const char* kAssetTypeName = "Prefab";

    Prefab(std::string name, std::shared_ptr<const ObjectTemplate> objectTemplate);

    // Null, with one error line naming `origin`, when the text is not an object description.
    static std::shared_ptr<Prefab> Parse(const std::string& text, const std::string& name, const std::string& origin);

    // A new instance under `parent`, or a root of the active scene.
    std::shared_ptr<GameObject> Instantiate(Transform* parent = nullptr) const;
    const ObjectTemplate& objectTemplate() const { return *template_; }

private:
    std::shared_ptr<const ObjectTemplate> template_;
};

}  // namespace engine
