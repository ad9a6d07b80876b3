#pragma once
// A stored scene object (one object tree in the scene description format) that
// is copied to make instances. Parsed once, instantiated many times.
#include <memory>
#include <string>

namespace engine {

class GameObject;
class Transform;

class ObjectTemplate {
public:
    ~ObjectTemplate();
    ObjectTemplate(const ObjectTemplate&) = delete;
    ObjectTemplate& operator=(const ObjectTemplate&) = delete;

    // The object description text ({"name": ..., "components": [...], ...}), or
    // null with one error line naming `origin` when it is malformed.
    static std::shared_ptr<ObjectTemplate> Parse(const std::string& text, const std::string& origin);

    const std::string& name() const { return name_; }
    // A new instance: under `parent` with its local placement, or a root of the
    // active scene. Awake/OnEnable run inside the call when it ends up active.
    std::shared_ptr<GameObject> Instantiate(Transform* parent = nullptr) const;

private:
    struct Data;
    explicit ObjectTemplate(std::unique_ptr<Data> data, std::string name);
    std::unique_ptr<Data> data_;
    std::string name_;
};

}  // namespace engine
