#pragma once
// Base of everything the engine hands out (scene objects, components, assets).
// Engine objects are owned through std::shared_ptr; code that must not keep an
// object alive (script handles, callbacks) holds a std::weak_ptr and checks
// IsAlive(), so an object destroyed by the engine reads as null, never dangles.
#include <memory>
#include <string>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // False once the engine destroyed the object, even while references remain.
    bool IsDestroyed() const { return destroyed_; }

    // True when p points at an object that has not been destroyed.
    static bool IsAlive(const Object* p) { return p != nullptr && !p->destroyed_; }
    template <class T>
    static bool IsAlive(const std::weak_ptr<T>& w) {
        auto p = w.lock();
        return p && !p->IsDestroyed();
    }

protected:
    Object() = default;
    explicit Object(std::string name) : name_(std::move(name)) {}
    // Called by the engine when the object is destroyed.
    void MarkDestroyed() { destroyed_ = true; }

private:
    std::string name_;
    bool destroyed_ = false;
};

}  // namespace engine
