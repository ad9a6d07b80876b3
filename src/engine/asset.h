#pragma once
// Assets: shared, reference-counted engine objects loaded from the built-in
// resources or from bundles. A load asks for an AssetType; an asset of another
// type reads as "not found". The asset store keeps every loaded asset until
// SceneManager::UnloadUnusedAssets finds that nothing else holds it.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/object.h"

namespace engine {

class Asset : public Object {
public:
    // Marks the asset destroyed (Unload(true) of its bundle).
    void DestroyAsset() { MarkDestroyed(); }

protected:
    Asset() = default;
    explicit Asset(std::string name) : Object(std::move(name)) {}
};

// The run-time type an asset load asks for. A class names itself with
// `static constexpr const char* kAssetTypeName`; engine::Object is "Object".
template <class T>
struct AssetTypeName {
    static constexpr const char* value = T::kAssetTypeName;
};
template <>
struct AssetTypeName<Object> {
    static constexpr const char* value = "Object";
};

class AssetType {
public:
    using Predicate = bool (*)(const Object&);

    const std::string& name() const { return name_; }
    bool Accepts(const Object* object) const { return object != nullptr && accepts_(*object); }
    bool operator==(const AssetType& other) const { return this == &other; }

    template <class T>
    static const AssetType& Of() {
        static const AssetType& type = Register(AssetTypeName<T>::value, typeid(T), [](const Object& o) {
            if constexpr (std::is_same_v<T, Object>) return true;
            else return dynamic_cast<const T*>(&o) != nullptr;
        });
        return type;
    }
    // A type already used through Of<T>() (or made known by Know<T>()), by name; null when unknown.
    static const AssetType* Find(std::string_view name);
    static const AssetType* Find(std::type_index type);
    template <class T>
    static void Know() {
        (void)Of<T>();
    }

private:
    AssetType(std::string name, Predicate accepts) : name_(std::move(name)), accepts_(accepts) {}
    static const AssetType& Register(const char* name, std::type_index type, Predicate accepts);

    std::string name_;
    Predicate accepts_;
};

// The object as T, or null when it is of another type.
template <class T>
std::shared_ptr<T> AssetCast(const std::shared_ptr<Object>& object) {
    return std::dynamic_pointer_cast<T>(object);
}

}  // namespace engine
