#pragma once
// The singleton types scripts may name (SingletonMng.GetMono(UMPSDK)): SingletonMng's
// operations are templates, so each type a script can ask for is made known here,
// next to its binding: SingletonTypes::Know<UMPSDK>().
#include <typeindex>
#include <unordered_map>

#include "core/singleton_mng.h"

class SingletonTypes final {
public:
    struct Entry {
        engine::Component* (*getMono)();
        engine::Component* (*getMonoDontDestroy)();
        engine::Component* (*pushMono)(engine::Component*);
        bool (*contains)();
    };

    template <class T>
    static void Know() {
        Types()[std::type_index(typeid(T))] = Entry{
            [] () -> engine::Component* { return SingletonMng::GetMono<T>(); },
            [] () -> engine::Component* { return SingletonMng::GetMonoDontDestroy<T>(); },
            [](engine::Component* c) -> engine::Component* {
                auto* t = dynamic_cast<T*>(c);
                return t ? SingletonMng::PushMono<T>(t) : c;
            },
            [] { return SingletonMng::Contains<T>(); },
        };
    }
    // Null when T was never made known.
    static const Entry* Find(std::type_index type) {
        auto it = Types().find(type);
        return it == Types().end() ? nullptr : &it->second;
    }

private:
    static std::unordered_map<std::type_index, Entry>& Types() {
        static std::unordered_map<std::type_index, Entry> types;
        return types;
    }
};
