#pragma once
// References from C++ to Lua values, and calls into Lua.
//
// A LuaRef keeps one Lua value alive through a registry reference. It never outlives
// its state: once the environment is disposed every reference reads as nil and every
// call fails quietly with a default result. Calls run protected with a traceback;
// a failure comes back in CallResult and is written to the log as one error line.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "lua/lua_stack.h"

namespace lua {

namespace detail {
struct EnvCore;
}

// While one lives on this thread, failed calls are not logged: the caller reports them itself.
class QuietFailures {
public:
    QuietFailures();
    ~QuietFailures();
    QuietFailures(const QuietFailures&) = delete;
    QuietFailures& operator=(const QuietFailures&) = delete;
};

template <class R>
struct CallResult {
    bool ok = false;
    R value{};
    std::string error;  // message with traceback when !ok
    explicit operator bool() const { return ok; }
};
template <>
struct CallResult<void> {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
};

class LuaRef {
public:
    LuaRef() = default;
    LuaRef(const LuaRef& other);
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(const LuaRef& other);
    LuaRef& operator=(LuaRef&& other) noexcept;
    ~LuaRef();

    // The value at idx of L's stack.
    static LuaRef FromStack(lua_State* L, int idx);

    // None when empty or when the environment is gone.
    Type GetType() const;
    bool IsNil() const { return GetType() <= Type::Nil; }
    bool IsTable() const { return GetType() == Type::Table; }
    bool IsFunction() const { return GetType() == Type::Function; }

    // The value converted to T; T's default when it does not fit.
    template <class T>
    T As() const {
        lua_State* L = PushValue();
        if (!L) return T{};
        bool ok = false;
        T v = Stack<T>::Get(L, -1, ok);
        detail::SetTop(L, -2);
        return ok ? v : T{};
    }

    // Raw equality of the two values (same table, same function...).
    bool operator==(const LuaRef& other) const;

    // Pushes the value and returns the state; null (nothing pushed) when the environment is gone.
    lua_State* PushValue() const;
    // Pushes the value onto L (any thread of the same state); nil when it belongs elsewhere.
    void PushOnto(lua_State* L) const;
    void Reset();
    const std::shared_ptr<detail::EnvCore>& Core() const { return core_; }

protected:
    std::shared_ptr<detail::EnvCore> core_;
    int ref_ = -2;  // LUA_NOREF
};

// A type's text, computed when asked, so classes registered later are named.
using TypeText = std::string (*)();

namespace detail {

// A type as scripts and the Lua API writers name it (language-server annotation syntax:
// "string", "integer?", "XManifest.Entry[]", "fun(p1: number)"); classes by their bound names.
std::string ClassTypeText(std::type_index type);  // registered name, or "userdata"
std::string EnumTypeText(std::type_index type);   // registered name, or "integer"
std::string JoinTypes(const std::vector<TypeText>& types, std::string_view separator);

template <class T>
struct IsOptionalT : std::false_type {};
template <class T>
struct IsOptionalT<std::optional<T>> : std::true_type {};
template <class T>
struct IsTupleT : std::false_type {};
template <class... T>
struct IsTupleT<std::tuple<T...>> : std::true_type {};
template <class T>
struct IsFunctionT : std::false_type {};
template <class R, class... A>
struct IsFunctionT<std::function<R(A...)>> : std::true_type {};
template <class T>
struct IsSharedT : std::false_type {};
template <class T>
struct IsSharedT<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsSharedT<std::weak_ptr<T>> : std::true_type {};

template <class T>
std::string TypeTextOf();

template <class R, class... A>
std::string FunctionTypeText(std::function<R(A...)>*) {
    std::vector<TypeText> params{&TypeTextOf<A>...};
    std::string text = "fun(";
    for (std::size_t i = 0; i < params.size(); ++i)
        text += (i ? ", p" : "p") + std::to_string(i + 1) + ": " + params[i]();
    text += ")";
    if constexpr (!std::is_void_v<R>) text += ": " + TypeTextOf<R>();
    return text;
}
template <class... T>
std::string TupleTypeText(std::tuple<T...>*) {
    return JoinTypes({&TypeTextOf<T>...}, ", ");
}

template <class T>
std::string TypeTextOf() {
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<D>) return "nil";
    else if constexpr (requires { D::kLuaType; })
        return D::kLuaType;  // a type that names itself
    else if constexpr (std::is_same_v<D, bool>)
        return "boolean";
    else if constexpr (std::is_enum_v<D>)
        return EnumTypeText(typeid(D));
    else if constexpr (std::is_integral_v<D>)
        return "integer";
    else if constexpr (std::is_floating_point_v<D>)
        return "number";
    else if constexpr (IsOptionalT<D>::value)
        return TypeTextOf<typename D::value_type>() + "?";
    else if constexpr (std::is_same_v<D, glm::vec3>)
        return "Vector3";
    else if constexpr (std::is_same_v<D, glm::vec2>)
        return "Vector2";
    else if constexpr (std::is_same_v<D, LuaTable>)
        return "table";
    else if constexpr (std::is_same_v<D, LuaFunction>)
        return "function";
    else if constexpr (std::is_same_v<D, LuaRef> || std::is_same_v<D, AnyObject>)
        return "any";
    else if constexpr (std::is_same_v<D, TypeRef>)
        return "table";
    else if constexpr (std::is_same_v<D, const char*> || std::is_constructible_v<D, std::string_view> ||
                       std::is_same_v<D, std::vector<std::uint8_t>> || std::is_same_v<D, std::span<const std::uint8_t>>)
        return "string";
    else if constexpr (IsFunctionT<D>::value)
        return FunctionTypeText(static_cast<D*>(nullptr));
    else if constexpr (IsTupleT<D>::value)
        return TupleTypeText(static_cast<D*>(nullptr));
    else if constexpr (IsSharedT<D>::value)
        return TypeTextOf<typename D::element_type>();
    else if constexpr (std::is_pointer_v<D>)
        return TypeTextOf<std::remove_pointer_t<D>>() + "?";
    else if constexpr (requires { typename D::mapped_type; })
        return "table<" + TypeTextOf<typename D::key_type>() + ", " + TypeTextOf<typename D::mapped_type>() + ">";
    else if constexpr (requires {
                           typename D::value_type;
                           typename D::allocator_type;
                       })
        return TypeTextOf<typename D::value_type>() + "[]";
    else if constexpr (std::is_class_v<D>)
        return ClassTypeText(typeid(D));
    else
        return "any";
}

}  // namespace detail

namespace detail {

// A call in progress sits on the stack as: message handler, [table,] function, arguments.
// `frame` counts the slots beneath the arguments (2, or 3 with the table). Every index is
// relative to the top, so a call costs no lua_gettop; the call leaves handler, [table,]
// result, and Run drops those `frame` slots again.

// Pushes the traceback handler and the referenced function. Null when the environment is
// gone (nothing pushed).
lua_State* BeginCall(const std::shared_ptr<EnvCore>& core, int ref);
// Pushes the handler, the referenced table and t[name] (plus t itself when withSelf).
lua_State* BeginFieldCall(const std::shared_ptr<EnvCore>& core, int tableRef, std::string_view name,
                          bool withSelf, std::string& error);
// Runs the call with nargs arguments; leaves one result on success. On failure it stores
// the message, logs it (unless quiet), drops the frame and returns false.
bool FinishCall(lua_State* L, int frame, int nargs, std::string_view what, std::string& error, bool quiet = false);
// Reports a first result that does not fit the wanted type.
void ReportResult(lua_State* L, std::string_view what, std::string_view wanted, std::string& error, bool quiet = false);

template <class R, class... A>
void RunQuiet(bool quiet, CallResult<R>& result, lua_State* L, int frame, int extraArgs, std::string_view what,
              const A&... args) {
    (lua::Push(L, args), ...);
    if (!FinishCall(L, frame, extraArgs + static_cast<int>(sizeof...(A)), what, result.error, quiet)) return;
    if constexpr (std::is_void_v<R>) {
        result.ok = true;
    } else {
        bool ok = false;
        R value = Stack<R>::Get(L, -1, ok);
        if (ok) {
            result.value = std::move(value);
            result.ok = true;
        } else {
            ReportResult(L, what, TypeTextOf<R>(), result.error, quiet);
        }
    }
    SetTop(L, -frame - 1);
}

template <class R, class... A>
void Run(CallResult<R>& result, lua_State* L, int frame, int extraArgs, std::string_view what, const A&... args) {
    RunQuiet(false, result, L, frame, extraArgs, what, args...);
}

}  // namespace detail

class LuaFunction : public LuaRef {
public:
    LuaFunction() = default;
    explicit LuaFunction(LuaRef r) : LuaRef(std::move(r)) {}

    template <class R = void, class... A>
    CallResult<R> Call(const A&... args) const {
        CallResult<R> result;
        lua_State* L = detail::BeginCall(core_, ref_);
        if (L) detail::Run(result, L, 2, 0, "function", args...);
        return result;
    }
    // Call for a caller that hands the failure on itself (raises it to the calling
    // script): the failure is not logged.
    template <class R = void, class... A>
    CallResult<R> CallUnlogged(const A&... args) const {
        CallResult<R> result;
        lua_State* L = detail::BeginCall(core_, ref_);
        if (L) detail::RunQuiet(true, result, L, 2, 0, "function", args...);
        return result;
    }
};

class LuaTable : public LuaRef {
public:
    LuaTable() = default;
    explicit LuaTable(LuaRef r) : LuaRef(std::move(r)) {}

    // t[key]; an __index metamethod runs protected. Default T when missing or unfit.
    template <class T = LuaRef>
    T Get(std::string_view key) const {
        lua_State* L = PushField(key);
        return Take<T>(L);
    }
    template <class T = LuaRef>
    T Get(std::int64_t index) const {
        lua_State* L = PushIndex(index);
        return Take<T>(L);
    }
    template <class T>
    bool Set(std::string_view key, const T& value) const {
        lua_State* L = BeginSet(key);
        if (!L) return false;
        lua::Push(L, value);
        return EndSet(L);
    }

    bool HasFunction(std::string_view name) const { return GetType(name) == Type::Function; }
    Type GetType(std::string_view key) const;
    LuaFunction GetFunction(std::string_view name) const { return LuaFunction(Get<LuaRef>(name)); }
    std::size_t Length() const;
    // Visits every pair (order as lua_next gives it).
    void ForEach(const std::function<void(const LuaRef& key, const LuaRef& value)>& visit) const;

    // t[name](args...): the table is not passed.
    template <class R = void, class... A>
    CallResult<R> Call(std::string_view name, const A&... args) const {
        return CallField<R>(name, false, args...);
    }
    // t[name](t, args...).
    template <class R = void, class... A>
    CallResult<R> CallMethod(std::string_view name, const A&... args) const {
        return CallField<R>(name, true, args...);
    }

private:
    template <class R, class... A>
    CallResult<R> CallField(std::string_view name, bool withSelf, const A&... args) const {
        CallResult<R> result;
        lua_State* L = detail::BeginFieldCall(core_, ref_, name, withSelf, result.error);
        if (L) detail::Run(result, L, 3, withSelf ? 1 : 0, name, args...);
        return result;
    }
    template <class T>
    static T Take(lua_State* L) {
        if (!L) return T{};
        bool ok = false;
        T v = Stack<T>::Get(L, -1, ok);
        detail::SetTop(L, -2);
        return ok ? v : T{};
    }
    lua_State* PushField(std::string_view key) const;
    lua_State* PushIndex(std::int64_t index) const;
    lua_State* BeginSet(std::string_view key) const;  // pushes table and key
    bool EndSet(lua_State* L) const;                  // sets, pops
};

namespace detail {

// A Lua function held by the framework (inside a std::function). The environment
// tracks every bridge and releases them all when it is disposed; a released bridge
// calls nothing and gives default results.
class DelegateBridge {
public:
    DelegateBridge(LuaFunction fn, const void* identity);
    ~DelegateBridge();
    DelegateBridge(const DelegateBridge&) = delete;
    DelegateBridge& operator=(const DelegateBridge&) = delete;

    const LuaFunction& Function() const { return fn_; }
    const void* Identity() const { return identity_; }
    void Release();  // by the environment when it is disposed

private:
    LuaFunction fn_;
    const void* identity_;
    std::shared_ptr<EnvCore> owner_;
};

template <class R, class... A>
R InvokeBridge(const DelegateBridge& bridge, const A&... args) {
    if constexpr (std::is_void_v<R>) bridge.Function().Call<void>(args...);
    else return bridge.Function().Call<R>(args...).value;
}

// std::function pushed to Lua: converts the arguments and calls it.
int CallableArgError(lua_State* L, int arg, std::string_view expected);
template <class R, class... A>
int CallableThunk<R, A...>::Call(lua_State* L, void* target) {
    auto& fn = *static_cast<std::function<R(A...)>*>(target);
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        bool ok[sizeof...(A) + 1] = {};
        std::tuple<std::decay_t<A>...> args{Stack<std::decay_t<A>>::Get(L, static_cast<int>(I) + 1, ok[I])...};
        if constexpr (sizeof...(A) > 0) {
            for (std::size_t i = 0; i < sizeof...(A); ++i)
                if (!ok[i]) return CallableArgError(L, static_cast<int>(i) + 1, "");
        }
        if constexpr (std::is_void_v<R>) {
            std::apply(fn, std::move(args));
            return 0;
        } else {
            lua::Push(L, std::apply(fn, std::move(args)));
            return 1;
        }
    }(std::index_sequence_for<A...>{});
}

}  // namespace detail

}  // namespace lua
