#pragma once
// Components made on demand, one per type. GetMono puts each under the manager
// object "SingletonMng" (which survives scene loads); GetMonoDontDestroy gives
// each its own surviving object. T must be a component and an ISingleton.
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/services.h"

class ISingleton {
public:
    virtual ~ISingleton() = default;
    // Called once, right after the component was created.
    virtual void SingletonInit() = 0;
};

class SingletonMng final : public engine::Component, public ISingleton {
public:
    template <class T>
    static T* GetMono() {
        return Get<T>(Registry().map, false);
    }
    template <class T>
    static T* GetMonoDontDestroy() {
        return Get<T>(Registry().mapDontDestroy, true);
    }
    // Registers an existing instance under T; a second registration of T is an
    // error (one line) and leaves the first in place.
    template <class T>
    static T* PushMono(T* instance) {
        auto key = std::type_index(typeid(T));
        Map& map = Registry().map;
        if (auto it = map.find(key); it != map.end() && it->second) {
            ReportDuplicate(TypeName<T>());
            return instance;
        }
        map[key] = engine::Ref<engine::Component>(instance);
        return instance;
    }
    template <class T>
    static bool Contains() {
        const Map& map = Registry().map;
        auto it = map.find(std::type_index(typeid(T)));
        return it != map.end() && it->second;
    }
    // Destroys the manager object (creating it first when it does not exist).
    static void Destroy();

    // Raised when the manager component is destroyed, before `map` is emptied.
    static engine::Event<>& OnSingletonMngDestroy() { return Registry().onDestroy; }

    void SingletonInit() override;
    void OnDestroy() override;

    // The readable name of T ("SingletonMng", "ns::Type").
    template <class T>
    static std::string TypeName() {
        return Demangle(typeid(T).name());
    }

private:
    using Map = std::unordered_map<std::type_index, engine::Ref<engine::Component>>;
    // The process root holds the registry: the manager object and the
    // free-standing singletons survive scene loads and restarts.
    struct State {
        Map map;
        Map mapDontDestroy;
        engine::Event<> onDestroy;
    };
    static State& Registry() { return engine::Services::Current().Get<State>(); }

    static std::string Demangle(const char* mangled);
    static void ReportDuplicate(const std::string& typeName);

    template <class T>
    static T* Get(Map& registry, bool freeStanding) {
        static_assert(std::is_base_of_v<engine::Component, T> && std::is_base_of_v<ISingleton, T>,
                      "singletons are components implementing ISingleton");
        auto key = std::type_index(typeid(T));
        // An entry whose component was destroyed counts as missing.
        if (auto it = registry.find(key); it != registry.end() && it->second)
            return static_cast<T*>(it->second.get());
        std::shared_ptr<engine::GameObject> go = engine::GameObject::Create(TypeName<T>());
        if (freeStanding) {
            engine::DontDestroyOnLoad(go.get());
        } else if constexpr (!std::is_same_v<T, SingletonMng>) {
            go->transform().SetParent(&GetMono<SingletonMng>()->gameObject()->transform(), true);
        }
        T* component = go->AddComponent<T>();
        registry[key] = engine::Ref<engine::Component>(component);
        static_cast<ISingleton*>(component)->SingletonInit();
        return component;
    }
};
