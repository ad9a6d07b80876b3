#pragma once
// Conversion of C++ values to and from the Lua stack.
//
// Stack<T> knows how to push a T and how to read one back:
//   Push(L, value)          pushes one value
//   Get(L, idx, ok)         reads without raising; ok = false when the value does not fit
//   Match(L, idx)           2 exact, 1 convertible, 0 unfit: the score used to pick an overload
// Scalars, strings, byte arrays, sequences, glm::vec3/vec2 (Vector3/Vector2), std::function,
// enumerations and Lua references are handled here; every other class type is a
// framework object that travels as a handle (see Handle below).
//
// The Lua C API stays behind the out-of-line functions of namespace detail, so this
// header does not need <lua.hpp>.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/object.h"
#include "util/checked_cast.h"

struct lua_State;

namespace lua {

class LuaRef;
class LuaTable;
class LuaFunction;

// Lua value types; the values equal the LUA_T* constants.
enum class Type : int {
    None = -1, Nil = 0, Boolean = 1, LightUserdata = 2, Number = 3, String = 4,
    Table = 5, Function = 6, Userdata = 7, Thread = 8,
};

struct ClassInfo;
struct EnumInfo;

namespace detail {

// --- thin wrappers over the C API ------------------------------------------------
Type TypeOf(lua_State* L, int idx);
int Top(lua_State* L);
void SetTop(lua_State* L, int top);
int AbsIndex(lua_State* L, int idx);
void PushNil(lua_State* L);
void PushBool(lua_State* L, bool v);
void PushInteger(lua_State* L, std::int64_t v);
void PushNumber(lua_State* L, double v);
void PushString(lua_State* L, std::string_view v);
bool IsInteger(lua_State* L, int idx);
bool ToBool(lua_State* L, int idx);
// An integer, or a float with an exact integer value (or a string of one).
std::int64_t ToInteger(lua_State* L, int idx, bool& ok);
double ToNumber(lua_State* L, int idx, bool& ok);
// Strings, and numbers in their Lua text form. The view lives as long as the stack slot.
std::string_view ToString(lua_State* L, int idx, bool& ok);
std::size_t RawLength(lua_State* L, int idx);
void RawGetIndex(lua_State* L, int idx, std::int64_t n);  // pushes t[n]
void RawSetIndex(lua_State* L, int idx, std::int64_t n);  // t[n] = pop
void RawSetField(lua_State* L, int idx, std::string_view key);  // t[key] = pop
bool Next(lua_State* L, int idx);  // lua_next: pops a key, pushes the next key and value
void NewTable(lua_State* L, int arrayHint, int hashHint);

void PushVector3(lua_State* L, const glm::vec3& v);
bool ToVector3(lua_State* L, int idx, glm::vec3& out);
void PushVector2(lua_State* L, const glm::vec2& v);
bool ToVector2(lua_State* L, int idx, glm::vec2& out);

// --- framework objects ---------------------------------------------------------------
// The userdata behind every framework object seen by scripts. Engine objects are held
// weakly (a destroyed one reads as destroyed), objects scripts own are held strongly,
// process-lifetime services are borrowed.
struct Handle {
    enum class Kind : std::uint8_t { Borrowed, Owned, Weak };
    const ClassInfo* cls = nullptr;          // class of the object as pushed (most derived known)
    void* ptr = nullptr;                     // the object, as a pointer to cls's C++ type
    const engine::Object* engine = nullptr;  // set for engine objects: destroyed ones read as null
    const void* identity = nullptr;          // the object's address as its most derived type
    std::shared_ptr<void> strong;            // Owned
    std::weak_ptr<void> weak;                // Weak
    Kind kind = Kind::Borrowed;

    bool Alive() const {
        if (kind == Kind::Weak ? weak.expired() : ptr == nullptr) return false;
        return engine == nullptr || !engine->IsDestroyed();
    }
};

// Identity used to give one object one handle: the engine object or the most derived address.
void PushHandle(lua_State* L, Handle&& h, const void* identity);
// The handle at idx, or null when the value is no framework object.
Handle* ToHandle(lua_State* L, int idx);
// The object at idx as a pointer to `want`'s type, walking up the base classes; null when
// the handle's class is not `want` or derived from it.
void* CastHandle(const Handle& h, const ClassInfo* want);
const ClassInfo* FindClass(std::type_index type);

template <class T>
struct ClassKey {
    static const ClassInfo*& Slot() {
        static const ClassInfo* info = nullptr;
        return info;
    }
};
template <class T>
const ClassInfo* ClassOfType() {
    const ClassInfo* info = ClassKey<T>::Slot();
    return info ? info : FindClass(typeid(T));
}
[[noreturn]] void RaiseUnboundClass(lua_State* L, const char* typeName);

// Lua functions kept by the framework: a registry reference tracked by the environment.
class DelegateBridge;
std::shared_ptr<DelegateBridge> MakeBridge(lua_State* L, int idx);
void PushBridge(lua_State* L, const DelegateBridge& b);
// Pushes a C++ callable as a Lua function that owns it.
void PushCallable(lua_State* L, std::shared_ptr<void> holder, int (*call)(lua_State*, void*));
// Raises a Lua error with message; the message is copied before unwinding starts.
[[noreturn]] void RaiseError(lua_State* L, std::string_view message);

}  // namespace detail

// --- Stack ---------------------------------------------------------------------------------
template <class T, class Enable = void>
struct Stack;

template <class T>
concept Arithmetic = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

template <>
struct Stack<bool> {
    static void Push(lua_State* L, bool v) { detail::PushBool(L, v); }
    static bool Get(lua_State* L, int idx, bool& ok) { ok = true; return detail::ToBool(L, idx); }
    static int Match(lua_State* L, int idx) {
        Type t = detail::TypeOf(L, idx);
        return t == Type::Boolean ? 2 : t == Type::Nil ? 1 : 0;
    }
};

// Integers take Lua integers, and floats and numeric strings with an exact integer
// value (Lua 5.4's rule); a value outside T's range does not fit (never wraps).
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Stack<T> {
    static void Push(lua_State* L, T v) { detail::PushInteger(L, static_cast<std::int64_t>(v)); }
    static T Get(lua_State* L, int idx, bool& ok) {
        const std::int64_t v = detail::ToInteger(L, idx, ok);
        const std::optional<T> n = ok ? util::NarrowTo<T>(v) : std::nullopt;
        ok = n.has_value();
        return n.value_or(T{});
    }
    static int Match(lua_State* L, int idx) {
        bool ok = false;
        if (detail::TypeOf(L, idx) != Type::Number) return 0;
        Get(L, idx, ok);
        return !ok ? 0 : detail::IsInteger(L, idx) ? 2 : 1;
    }
};

// Floats take numbers; a finite value beyond float's range does not fit.
template <class T>
    requires std::is_floating_point_v<T>
struct Stack<T> {
    static void Push(lua_State* L, T v) { detail::PushNumber(L, static_cast<double>(v)); }
    static T Get(lua_State* L, int idx, bool& ok) {
        const double v = detail::ToNumber(L, idx, ok);
        const std::optional<T> n = ok ? util::NarrowTo<T>(v) : std::nullopt;
        ok = n.has_value();
        return n.value_or(T{});
    }
    static int Match(lua_State* L, int idx) {
        bool ok = false;
        if (detail::TypeOf(L, idx) != Type::Number) return 0;
        Get(L, idx, ok);
        return !ok ? 0 : detail::IsInteger(L, idx) ? 1 : 2;
    }
};

// Enumerations travel as their integer values, within the underlying type's range.
template <class T>
    requires std::is_enum_v<T>
struct Stack<T> {
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T v) { detail::PushInteger(L, static_cast<std::int64_t>(static_cast<U>(v))); }
    static T Get(lua_State* L, int idx, bool& ok) { return static_cast<T>(Stack<U>::Get(L, idx, ok)); }
    static int Match(lua_State* L, int idx) { return Stack<U>::Match(L, idx); }
};

template <>
struct Stack<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { detail::PushString(L, v); }
    static std::string_view Get(lua_State* L, int idx, bool& ok) { return detail::ToString(L, idx, ok); }
    static int Match(lua_State* L, int idx) {
        Type t = detail::TypeOf(L, idx);
        return t == Type::String ? 2 : t == Type::Number ? 1 : 0;
    }
};

template <>
struct Stack<std::string> {
    static void Push(lua_State* L, const std::string& v) { detail::PushString(L, v); }
    static std::string Get(lua_State* L, int idx, bool& ok) { return std::string(detail::ToString(L, idx, ok)); }
    static int Match(lua_State* L, int idx) { return Stack<std::string_view>::Match(L, idx); }
};

template <>
struct Stack<const char*> {
    static void Push(lua_State* L, const char* v) {
        if (v) detail::PushString(L, v);
        else detail::PushNil(L);
    }
};

// A value that may be absent (a string that may be null...): nil <-> nullopt.
template <class T>
struct Stack<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v) Stack<T>::Push(L, *v);
        else detail::PushNil(L);
    }
    static std::optional<T> Get(lua_State* L, int idx, bool& ok) {
        if (detail::TypeOf(L, idx) <= Type::Nil) { ok = true; return std::nullopt; }
        auto v = Stack<T>::Get(L, idx, ok);
        if constexpr (std::is_pointer_v<decltype(v)> && !std::is_pointer_v<T>) {
            if (!v) { ok = false; return std::nullopt; }  // an object of the wrong class
            return *v;
        } else {
            if (!ok) return std::nullopt;
            return std::optional<T>(std::move(v));
        }
    }
    static int Match(lua_State* L, int idx) {
        return detail::TypeOf(L, idx) <= Type::Nil ? 2 : Stack<T>::Match(L, idx);
    }
};

// Byte arrays are Lua strings.
template <>
struct Stack<std::vector<std::uint8_t>> {
    static void Push(lua_State* L, const std::vector<std::uint8_t>& v) {
        detail::PushString(L, std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
    }
    static std::vector<std::uint8_t> Get(lua_State* L, int idx, bool& ok) {
        std::string_view s = detail::ToString(L, idx, ok);
        return std::vector<std::uint8_t>(s.begin(), s.end());
    }
    static int Match(lua_State* L, int idx) { return detail::TypeOf(L, idx) == Type::String ? 2 : 0; }
};

template <>
struct Stack<std::span<const std::uint8_t>> {
    static void Push(lua_State* L, std::span<const std::uint8_t> v) {
        detail::PushString(L, std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
    }
    static std::span<const std::uint8_t> Get(lua_State* L, int idx, bool& ok) {
        std::string_view s = detail::ToString(L, idx, ok);
        return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
    }
    static int Match(lua_State* L, int idx) { return detail::TypeOf(L, idx) == Type::String ? 2 : 0; }
};

// Sequences are Lua tables 1..n.
template <class T>
struct Stack<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
    static void Push(lua_State* L, const std::vector<T>& v) {
        detail::NewTable(L, static_cast<int>(v.size()), 0);
        std::int64_t i = 0;
        for (const T& item : v) {
            Stack<T>::Push(L, item);
            detail::RawSetIndex(L, -2, ++i);
        }
    }
    static std::vector<T> Get(lua_State* L, int idx, bool& ok) {
        std::vector<T> out;
        ok = detail::TypeOf(L, idx) == Type::Table;
        if (!ok) return out;
        idx = detail::AbsIndex(L, idx);
        std::size_t n = detail::RawLength(L, idx);
        out.reserve(n);
        for (std::size_t i = 1; i <= n && ok; ++i) {
            detail::RawGetIndex(L, idx, static_cast<std::int64_t>(i));
            out.push_back(Stack<T>::Get(L, -1, ok));
            detail::SetTop(L, -2);
        }
        return out;
    }
    static int Match(lua_State* L, int idx) { return detail::TypeOf(L, idx) == Type::Table ? 2 : 0; }
};

// String-keyed maps are Lua tables; entries with other keys or unfit values are an error.
template <class T>
struct Stack<std::map<std::string, T>> {
    static void Push(lua_State* L, const std::map<std::string, T>& m) {
        detail::NewTable(L, 0, static_cast<int>(m.size()));
        for (const auto& [k, v] : m) {
            Stack<T>::Push(L, v);
            detail::RawSetField(L, -2, k);
        }
    }
    static std::map<std::string, T> Get(lua_State* L, int idx, bool& ok) {
        std::map<std::string, T> out;
        ok = detail::TypeOf(L, idx) == Type::Table;
        if (!ok) return out;
        idx = detail::AbsIndex(L, idx);
        detail::PushNil(L);
        while (detail::Next(L, idx)) {
            bool keyOk = detail::TypeOf(L, -2) == Type::String, valueOk = false;
            if (keyOk) {
                T v = Stack<T>::Get(L, -1, valueOk);
                if (valueOk) out.emplace(Stack<std::string>::Get(L, -2, keyOk), std::move(v));
            }
            detail::SetTop(L, -2);
            if (!keyOk || !valueOk) {
                detail::SetTop(L, -2);
                ok = false;
                return out;
            }
        }
        return out;
    }
    static int Match(lua_State* L, int idx) { return detail::TypeOf(L, idx) == Type::Table ? 2 : 0; }
};

// Vector3 and Vector2 values.
template <>
struct Stack<glm::vec3> {
    static void Push(lua_State* L, const glm::vec3& v) { detail::PushVector3(L, v); }
    static glm::vec3 Get(lua_State* L, int idx, bool& ok) {
        glm::vec3 v{};
        ok = detail::ToVector3(L, idx, v);
        return v;
    }
    static int Match(lua_State* L, int idx) {
        glm::vec3 v;
        return detail::ToVector3(L, idx, v) ? 2 : 0;
    }
};

template <>
struct Stack<glm::vec2> {
    static void Push(lua_State* L, const glm::vec2& v) { detail::PushVector2(L, v); }
    static glm::vec2 Get(lua_State* L, int idx, bool& ok) {
        glm::vec2 v{};
        ok = detail::ToVector2(L, idx, v);
        return v;
    }
    static int Match(lua_State* L, int idx) {
        glm::vec2 v;
        return detail::ToVector2(L, idx, v) ? 2 : 0;
    }
};

// --- framework objects ---------------------------------------------------------------------
namespace detail {

template <class T>
const void* IdentityOf(T* p) {
    if constexpr (std::is_base_of_v<engine::Object, T>) return static_cast<const engine::Object*>(p);
    else if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<const void*>(p);
    else return p;
}

// Class and address of the object as its most derived registered type.
template <class T>
std::pair<const ClassInfo*, void*> Resolve(lua_State* L, T* p) {
    const ClassInfo* cls = nullptr;
    void* ptr = const_cast<std::remove_const_t<T>*>(p);
    if constexpr (std::is_polymorphic_v<T>) {
        if (typeid(*p) != typeid(T)) {
            cls = FindClass(typeid(*p));
            if (cls) ptr = const_cast<void*>(dynamic_cast<const void*>(p));
        }
    }
    if (!cls) cls = ClassOfType<std::remove_const_t<T>>();
    if (!cls) RaiseUnboundClass(L, typeid(T).name());
    return {cls, ptr};
}

// Pushes a reference to an object that lives elsewhere: engine objects weakly, the rest borrowed.
template <class T>
void PushObjectRef(lua_State* L, T* p) {
    if (!p) { PushNil(L); return; }
    Handle h;
    std::tie(h.cls, h.ptr) = Resolve(L, p);
    if constexpr (std::is_base_of_v<engine::Object, T>) {
        h.engine = p;
        std::weak_ptr<const engine::Object> w = p->weak_from_this();
        if (!w.expired()) {
            h.weak = std::const_pointer_cast<engine::Object>(w.lock());
            h.kind = Handle::Kind::Weak;
        }
    }
    PushHandle(L, std::move(h), IdentityOf(p));
}

template <class T>
void PushObjectShared(lua_State* L, std::shared_ptr<T> p) {
    if (!p) { PushNil(L); return; }
    Handle h;
    std::tie(h.cls, h.ptr) = Resolve(L, p.get());
    const void* identity = IdentityOf(p.get());
    if constexpr (std::is_base_of_v<engine::Object, T>) {
        // Engine objects belong to the engine; scripts only watch them.
        h.engine = p.get();
        h.weak = std::const_pointer_cast<std::remove_const_t<T>>(p);
        h.kind = Handle::Kind::Weak;
    } else {
        h.strong = std::const_pointer_cast<std::remove_const_t<T>>(std::move(p));
        h.kind = Handle::Kind::Owned;
    }
    PushHandle(L, std::move(h), identity);
}

}  // namespace detail

// The primary template: any other class type is a framework object. Get hands out a
// pointer (null for nil, a destroyed object or a wrong type; `ok` tells them apart).
// Pushing a value gives the script its own copy, except for engine objects, which are
// always the engine's: scripts watch those.
template <class T, class Enable>
struct Stack {
    static_assert(std::is_class_v<T>, "no Lua conversion for this type");
    static void Push(lua_State* L, const T& v) {
        if constexpr (std::is_base_of_v<engine::Object, T>) detail::PushObjectRef(L, &v);
        else detail::PushObjectShared(L, std::make_shared<T>(v));
    }
    static void Push(lua_State* L, T&& v)
        requires(!std::is_base_of_v<engine::Object, T>)
    {
        detail::PushObjectShared(L, std::make_shared<T>(std::move(v)));
    }
    static T* Get(lua_State* L, int idx, bool& ok) {
        detail::Handle* h = detail::ToHandle(L, idx);
        if (!h) { ok = detail::TypeOf(L, idx) <= Type::Nil; return nullptr; }
        const ClassInfo* want = detail::ClassOfType<T>();
        void* p = want ? detail::CastHandle(*h, want) : nullptr;
        ok = p != nullptr;
        return h->Alive() ? static_cast<T*>(p) : nullptr;
    }
    static int Match(lua_State* L, int idx) {
        detail::Handle* h = detail::ToHandle(L, idx);
        if (!h) return detail::TypeOf(L, idx) <= Type::Nil ? 1 : 0;
        const ClassInfo* want = detail::ClassOfType<T>();
        return want && detail::CastHandle(*h, want) ? 2 : 0;
    }
};

template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
    static void Push(lua_State* L, T* p) { detail::PushObjectRef(L, p); }
    static T* Get(lua_State* L, int idx, bool& ok) { return Stack<std::remove_const_t<T>>::Get(L, idx, ok); }
    static int Match(lua_State* L, int idx) { return Stack<std::remove_const_t<T>>::Match(L, idx); }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
    static void Push(lua_State* L, const std::shared_ptr<T>& p) { detail::PushObjectShared(L, p); }
    static std::shared_ptr<T> Get(lua_State* L, int idx, bool& ok) {
        T* p = Stack<std::remove_const_t<T>>::Get(L, idx, ok);
        if (!p) return nullptr;
        const detail::Handle& h = *detail::ToHandle(L, idx);
        switch (h.kind) {
            case detail::Handle::Kind::Owned: return std::shared_ptr<T>(h.strong, p);
            case detail::Handle::Kind::Weak: return std::shared_ptr<T>(h.weak.lock(), p);
            default: return std::shared_ptr<T>(std::shared_ptr<void>(), p);  // borrowed: not owning
        }
    }
    static int Match(lua_State* L, int idx) { return Stack<std::remove_const_t<T>>::Match(L, idx); }
};

template <class T>
struct Stack<std::weak_ptr<T>> {
    static void Push(lua_State* L, const std::weak_ptr<T>& p) { detail::PushObjectShared(L, p.lock()); }
    static std::weak_ptr<T> Get(lua_State* L, int idx, bool& ok) { return Stack<std::shared_ptr<T>>::Get(L, idx, ok); }
    static int Match(lua_State* L, int idx) { return Stack<std::remove_const_t<T>>::Match(L, idx); }
};

// --- callbacks ------------------------------------------------------------------------------------
namespace detail {

// Calls a bridged Lua function; failures are logged and give R's default value.
template <class R, class... A>
R InvokeBridge(const DelegateBridge& bridge, const A&... args);

// The callable inside std::functions made from Lua functions, so that handing the
// function back to Lua gives the original Lua function, and handlers can be compared.
template <class R, class... A>
struct BridgeCall {
    std::shared_ptr<DelegateBridge> bridge;
    R operator()(A... args) const { return InvokeBridge<R, std::decay_t<A>...>(*bridge, args...); }
};

// The identity of the Lua function behind a callback made from one, else null.
const void* BridgeIdentity(const DelegateBridge& b);

template <class R, class... A>
struct CallableThunk {
    static int Call(lua_State* L, void* target);
};

}  // namespace detail

template <class R, class... A>
struct Stack<std::function<R(A...)>> {
    using Fn = std::function<R(A...)>;
    static void Push(lua_State* L, const Fn& f) {
        if (!f) { detail::PushNil(L); return; }
        if (auto* b = f.template target<detail::BridgeCall<R, A...>>()) { detail::PushBridge(L, *b->bridge); return; }
        detail::PushCallable(L, std::make_shared<Fn>(f), &detail::CallableThunk<R, A...>::Call);
    }
    static Fn Get(lua_State* L, int idx, bool& ok) {
        Type t = detail::TypeOf(L, idx);
        ok = t == Type::Function || t <= Type::Nil;
        if (t != Type::Function) return nullptr;
        return detail::BridgeCall<R, A...>{detail::MakeBridge(L, idx)};
    }
    static int Match(lua_State* L, int idx) {
        Type t = detail::TypeOf(L, idx);
        return t == Type::Function ? 2 : t <= Type::Nil ? 1 : 0;
    }
};

// The Lua function behind a callback made from one (null otherwise): two handlers made
// from the same Lua function compare equal, so multicast events can remove them.
template <class R, class... A>
const void* CallbackIdentity(const std::function<R(A...)>& f) {
    auto* b = f.template target<detail::BridgeCall<R, A...>>();
    return b ? detail::BridgeIdentity(*b->bridge) : nullptr;
}

// --- script values and type arguments -----------------------------------------------------
// A class or enumeration table passed by a script where a type is expected.
struct TypeRef {
    const ClassInfo* cls = nullptr;
    const EnumInfo* enumeration = nullptr;
    explicit operator bool() const { return cls || enumeration; }
};
template <>
struct Stack<TypeRef> {
    static void Push(lua_State* L, const TypeRef& t);
    static TypeRef Get(lua_State* L, int idx, bool& ok);
    static int Match(lua_State* L, int idx);
};

// Any script value where only "is it a live object" matters (IsNull).
struct AnyObject {
    Type type = Type::Nil;
    bool alive = false;  // a framework object that is alive; other non-nil values count as alive too
    bool IsNull() const { return !alive; }
};
template <>
struct Stack<AnyObject> {
    static AnyObject Get(lua_State* L, int idx, bool& ok);
    static int Match(lua_State*, int) { return 2; }
};

// The reference types are declared in lua_ref.h; their conversions live in lua_ref.cpp.
template <>
struct Stack<LuaRef> {
    static void Push(lua_State* L, const LuaRef& r);
    static LuaRef Get(lua_State* L, int idx, bool& ok);
    static int Match(lua_State* L, int idx);
};
template <>
struct Stack<LuaTable> {
    static void Push(lua_State* L, const LuaTable& r);
    static LuaTable Get(lua_State* L, int idx, bool& ok);
    static int Match(lua_State* L, int idx);
};
template <>
struct Stack<LuaFunction> {
    static void Push(lua_State* L, const LuaFunction& r);
    static LuaFunction Get(lua_State* L, int idx, bool& ok);
    static int Match(lua_State* L, int idx);
};

// Pushes any value by its decayed type; string literals and arrays of char as strings.
template <class T>
void Push(lua_State* L, const T& v) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
        Stack<const char*>::Push(L, v);
    else
        Stack<D>::Push(L, v);
}

}  // namespace lua
