#pragma once
// A non-owning reference to an engine object that reads as null once the engine
// destroyed it. Use it for members that point at scene objects or components
// across frames; a raw pointer is only safe within the current call.
#include <memory>
#include <type_traits>

#include "engine/object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Ref(T* obj) { Reset(obj); }  // NOLINT(google-explicit-constructor)
    Ref(const std::shared_ptr<T>& obj) : ptr_(obj) {}  // NOLINT(google-explicit-constructor)

    void Reset(T* obj = nullptr) {
        if (!obj) {
            ptr_.reset();
            return;
        }
        auto base = static_cast<const Object*>(obj)->weak_from_this().lock();
        ptr_ = std::shared_ptr<T>(base, obj);
    }

    // The object, or null when it was never set, is released or was destroyed.
    T* get() const {
        auto p = ptr_.lock();
        return p && !p->IsDestroyed() ? p.get() : nullptr;
    }
    // The object even after it was destroyed, while memory remains (for identity checks).
    T* raw() const { return ptr_.lock().get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

private:
    std::weak_ptr<T> ptr_;
};

// The weak reference of an engine object in a raw pointer (null stays null).
template <class T>
Ref<T> MakeRef(T* obj) {
    return Ref<T>(obj);
}

}  // namespace engine
