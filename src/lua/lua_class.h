#pragma once
// Declarative registration of framework classes for scripts.
//
//   SALVO_LUA_MODULE(util) {
//       lua::Class<GHelper>("GHelper")
//           .Static("HashString", &GHelper::HashString);
//       lua::Class<XManifest>("XManifest")
//           .StaticProperty("Instance", &XManifest::Instance)
//           .Method("GetABNameByPath", &XManifest::GetABNameByPath)
//           .Enum<XManifest::CacheType>("CacheType", {{"InScene", XManifest::CacheType::InScene}});
//       lua::Class<XManifest::Entry>("XManifest.Entry")
//           .Constructor<>()
//           .Field("cacheType", &XManifest::Entry::cacheType);
//   }
//
// How classes look to scripts:
//   - a global table per class, nested by the dotted name (XManifest.Entry); enumerations
//     are tables of name -> integer in their owner (XManifest.CacheType.InScene);
//   - static functions and nested types are plain fields of the class table; static
//     properties and fields are read and written as fields (EffectMgr.Instance);
//   - constructors: Class.New(...) or Class(...);
//   - objects are handles: obj:Method(...), obj.field, obj.field = v, obj:IsNull();
//     a derived class sees the members of its bases (.Base<B>());
//   - a name registered more than once is an overload set, chosen by argument count and
//     Lua types (exact types beat conversions, the first registered wins ties).
//
// A module is added by its floor's registration (SALVO_LUA_ADD_MODULE in RegisterLua, see
// docs/architecture.md) and runs once, before the next LuaEnv is built; every environment
// then builds the tables of all registered classes.
#include <cstdint>
#include <initializer_list>
#include <functional>
#include <list>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "lua/lua_ref.h"

namespace lua {

struct Function;
struct Signature;
using Invoke = int (*)(lua_State* L, const Function& fn);
using MatchFn = int (*)(lua_State* L, int nargs);

// One bound callable. Its arguments start at stack index 1 (a method's self is argument 1).
struct Function {
    Invoke invoke = nullptr;
    MatchFn match = nullptr;  // score of the arguments, < 0 when they do not fit
    std::shared_ptr<void> target;
    const std::string* name = nullptr;  // qualified, for messages ("GHelper.HashString")
    bool method = false;
    std::shared_ptr<const Signature> sig;  // what the API writers print; never read by calls
};

// TypeText (lua_ref.h): a type as the Lua API writers print it, computed when asked.

// Parameter and result types of a bound callable. A method's first parameter is
// its object. Raw functions describe themselves in text.
struct Signature {
    std::vector<TypeText> params;
    std::vector<TypeText> results;
    // The names of the parameters scripts pass (a method's object left out), as the
    // registration gives them, and a line on those whose name does not say it all.
    std::vector<std::string> names;
    std::vector<std::pair<std::string, std::string>> notes;  // name, meaning
    std::string rawParams;   // "format: string, ...: any" for raw functions
    std::string rawResults;  // "string" or empty
    bool raw = false;
};

struct FunctionSet {
    std::string name;       // as scripts see it
    std::string qualified;  // Class.name
    std::vector<Function> overloads;
};

struct PropertyInfo {
    std::string name;
    std::string qualified;
    std::vector<Function> get;  // zero or one
    std::vector<Function> set;  // zero or one
};

struct TypeDesc {
    enum class Kind { Class, Enum };
    explicit TypeDesc(Kind k) : kind(k) {}
    Kind kind;
    std::string name;  // dotted path from the globals
};

struct EnumInfo : TypeDesc {
    EnumInfo() : TypeDesc(Kind::Enum) {}
    std::vector<std::pair<std::string, std::int64_t>> values;  // in declaration order
    const std::type_info* type = nullptr;  // the C++ enumeration, when registered from one
};

struct ClassInfo : TypeDesc {
    explicit ClassInfo(std::type_index t) : TypeDesc(Kind::Class), type(t) {}
    std::type_index type;
    std::size_t index = 0;  // slot of the environments' metatable cache
    const ClassInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;
    // std::list: environments keep pointers to the entries.
    std::list<FunctionSet> statics;
    std::list<FunctionSet> methods;
    std::list<PropertyInfo> properties;
    std::list<PropertyInfo> staticProperties;
    FunctionSet constructors;
};

// Everything the modules registered (they run first), in registration order; enumerations
// by name. For the API writers and the checks of the script surface.
struct Registered {
    std::vector<const ClassInfo*> classes;
    std::vector<const EnumInfo*> enums;
};
Registered AllRegistered();
// The enumeration registered for a C++ enumeration type, or null.
const EnumInfo* FindEnum(std::type_index type);
// The name of value in the enumeration registered for type, or null when there is none.
const std::string* EnumValueName(std::type_index type, std::int64_t value);

namespace detail {

ClassInfo& ClassFor(std::type_index type);
EnumInfo& EnumFor(std::string_view dottedName);
FunctionSet& SetIn(std::list<FunctionSet>& sets, std::string_view name, const ClassInfo& owner);
PropertyInfo& PropertyIn(std::list<PropertyInfo>& props, std::string_view name, const ClassInfo& owner);

template <class T>
ClassInfo& ClassFor() {
    ClassInfo& info = ClassFor(typeid(T));
    ClassKey<T>::Slot() = &info;
    return info;
}

// --- argument conversion with errors ------------------------------------------------------
[[noreturn]] void RaiseArgError(lua_State* L, const Function& fn, int arg, std::string_view expected);
// A number that does not fit the parameter: no integer representation, or outside the
// range (integer parameters give theirs as "min..max"; floats give none). Other values:
// RaiseArgError.
[[noreturn]] void RaiseNumberArgError(lua_State* L, const Function& fn, int arg, std::string_view expected,
                                      std::string_view range);
template <class D>
std::string ArgRange() {
    if constexpr (std::is_enum_v<D>) return util::RangeText<std::underlying_type_t<D>>();
    else if constexpr (std::is_integral_v<D>)
        return util::RangeText<D>();
    else
        return {};
}
[[noreturn]] void RaiseDestroyed(lua_State* L, const Function& fn);
[[noreturn]] void RaiseCppError(lua_State* L, const Function& fn, const char* what);
std::string_view ClassName(const ClassInfo* cls);

// A framework object: a class type that Stack hands out as a pointer.
template <class D>
constexpr bool kIsObject = false;
template <class D>
    requires std::is_class_v<D>
constexpr bool kIsObject<D> =
    std::is_same_v<decltype(Stack<D>::Get(std::declval<lua_State*>(), 0, std::declval<bool&>())), D*>;

template <class D>
std::string_view Expected() {
    if constexpr (std::is_same_v<D, bool>) return "boolean";
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return "integer";
    else if constexpr (std::is_floating_point_v<D>) return "number";
    else if constexpr (std::is_same_v<D, glm::vec3>) return "Vector3";
    else if constexpr (std::is_same_v<D, glm::vec2>) return "Vector2";
    else if constexpr (std::is_same_v<D, LuaTable>) return "table";
    else if constexpr (std::is_same_v<D, LuaFunction>) return "function";
    else if constexpr (std::is_same_v<D, TypeRef>) return "class or enum";
    else if constexpr (std::is_constructible_v<D, std::string_view> || std::is_same_v<D, std::vector<std::uint8_t>> ||
                       std::is_same_v<D, std::span<const std::uint8_t>>)
        return "string";
    else if constexpr (kIsObject<D>) return ClassName(ClassOfType<D>());
    else if constexpr (requires { typename D::value_type; typename D::allocator_type; }) return "table";
    else if constexpr (std::is_pointer_v<D>) return Expected<std::remove_cv_t<std::remove_pointer_t<D>>>();
    else return "value";
}

template <class R>
std::vector<TypeText> ResultTexts() {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_void_v<D>) return {};
    else if constexpr (IsTupleT<D>::value)
        return []<class... T>(std::tuple<T...>*) { return std::vector<TypeText>{&TypeTextOf<T>...}; }(static_cast<D*>(nullptr));
    else return {&TypeTextOf<R>};
}

// How a parameter of type P is read: objects by reference (nil or destroyed is an error),
// pointers may be null, everything else by value.
template <class P>
struct Param {
    using D = std::remove_cvref_t<P>;
    static constexpr bool kObject = kIsObject<D>;
    using Holder = std::conditional_t<kObject, D&, decltype(Stack<D>::Get(nullptr, 0, std::declval<bool&>()))>;

    static Holder Get(lua_State* L, int idx, const Function& fn) {
        bool ok = false;
        if constexpr (kObject) {
            D* p = Stack<D>::Get(L, idx, ok);
            if (p) return *p;
            if (ok && ToHandle(L, idx)) RaiseDestroyed(L, fn);
            RaiseArgError(L, fn, idx, Expected<D>());
        } else {
            Holder v = Stack<D>::Get(L, idx, ok);
            if (!ok) {
                if constexpr ((std::is_arithmetic_v<D> && !std::is_same_v<D, bool>) || std::is_enum_v<D>)
                    RaiseNumberArgError(L, fn, idx, Expected<D>(), ArgRange<D>());
                else
                    RaiseArgError(L, fn, idx, Expected<D>());
            }
            return v;
        }
    }
    static int Score(lua_State* L, int idx) { return Stack<D>::Match(L, idx); }
};

template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

// Results: an object returned by reference is that object (a const one is copied, so
// scripts cannot write to it); a std::tuple gives several results, the way out
// parameters come back to scripts.
template <class R>
int PushResult(lua_State* L, R&& r) {
    using D = std::remove_cvref_t<R>;
    if constexpr (IsTuple<D>::value) {
        std::apply([L](const auto&... item) { (lua::Push(L, item), ...); }, r);
        return static_cast<int>(std::tuple_size_v<D>);
    } else if constexpr (std::is_lvalue_reference_v<R> && kIsObject<D>) {
        if constexpr (std::is_const_v<std::remove_reference_t<R>>) detail::PushObjectShared(L, std::make_shared<D>(r));
        else detail::PushObjectRef(L, &r);
        return 1;
    } else {
        lua::Push(L, r);
        return 1;
    }
}

// --- signatures ----------------------------------------------------------------------------------
template <class R, class... A>
struct SigOf {
    using Ret = R;
    using Args = std::tuple<A...>;
};
template <class F>
struct Sig;
template <class R, class... A>
struct Sig<R (*)(A...)> : SigOf<R, A...> {};
template <class R, class... A>
struct Sig<R (*)(A...) noexcept> : SigOf<R, A...> {};
template <class R, class C, class... A>
struct Sig<R (C::*)(A...)> : SigOf<R, C&, A...> {};
template <class R, class C, class... A>
struct Sig<R (C::*)(A...) noexcept> : SigOf<R, C&, A...> {};
template <class R, class C, class... A>
struct Sig<R (C::*)(A...) const> : SigOf<R, const C&, A...> {};
template <class R, class C, class... A>
struct Sig<R (C::*)(A...) const noexcept> : SigOf<R, const C&, A...> {};
// Lambdas and other function objects: the signature of operator() without the object.
template <class M>
struct CallOp;
template <class R, class C, class... A>
struct CallOp<R (C::*)(A...) const> : SigOf<R, A...> {};
template <class R, class C, class... A>
struct CallOp<R (C::*)(A...) const noexcept> : SigOf<R, A...> {};
template <class R, class C, class... A>
struct CallOp<R (C::*)(A...)> : SigOf<R, A...> {};
template <class F>
    requires requires { &F::operator(); }
struct Sig<F> : CallOp<decltype(&F::operator())> {};

// A member function of a base registered on T takes T as self, so a base that is not
// registered itself still works.
template <class T, class Args>
struct AsSelf;
template <class T, class Self, class... A>
struct AsSelf<T, std::tuple<Self, A...>> {
    using type = std::tuple<std::conditional_t<std::is_const_v<std::remove_reference_t<Self>>, const T&, T&>, A...>;
};

template <class F, class R, class Args>
struct Invoker;
template <class F, class R, class... A>
struct Invoker<F, R, std::tuple<A...>> {
    static int Call(lua_State* L, const Function& fn) {
        return Run(L, fn, std::index_sequence_for<A...>{});
    }
    static int Match(lua_State* L, int nargs) {
        if (nargs != static_cast<int>(sizeof...(A))) return -1;
        int score = Score(L, std::index_sequence_for<A...>{});
        return score < 0 ? -1 : score + 1;  // zero arguments still fit
    }

private:
    template <std::size_t... I>
    static int Run(lua_State* L, const Function& fn, std::index_sequence<I...>) {
        F& f = *static_cast<F*>(fn.target.get());
        // Braced initialisation converts the arguments left to right.
        std::tuple<typename Param<A>::Holder...> args{Param<A>::Get(L, static_cast<int>(I) + 1, fn)...};
        try {
            if constexpr (std::is_void_v<R>) {
                std::apply(f, std::move(args));
                return 0;
            } else {
                return PushResult<R>(L, std::apply(f, std::move(args)));
            }
        } catch (const std::exception& e) {
            RaiseCppError(L, fn, e.what());
        }
    }
    template <std::size_t... I>
    static int Score([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
        int total = 0;
        bool fits = true;
        (([&] {
             int s = fits ? Param<A>::Score(L, static_cast<int>(I) + 1) : 0;
             fits = fits && s > 0;
             total += s;
         }()),
         ...);
        return fits ? total : -1;
    }
};

template <class R, class Args>
struct SignatureOf;
template <class R, class... A>
struct SignatureOf<R, std::tuple<A...>> {
    static std::shared_ptr<Signature> Make() {
        auto sig = std::make_shared<Signature>();
        sig->params = {&TypeTextOf<A>...};
        sig->results = ResultTexts<R>();
        return sig;
    }
};

// "effectPath, position" -> the names; "loop: plays again; cache: keeps it" -> the notes.
std::vector<std::string> SplitNames(std::string_view names);
std::vector<std::pair<std::string, std::string>> SplitNotes(std::string_view notes);

template <class F, class Args>
Function MakeFunction(F f, bool method, std::string_view names = {}, std::string_view notes = {}) {
    Function fn;
    using Call = Invoker<F, typename Sig<F>::Ret, Args>;
    auto sig = SignatureOf<typename Sig<F>::Ret, Args>::Make();
    sig->names = SplitNames(names);
    sig->notes = SplitNotes(notes);
    fn.sig = std::move(sig);
    fn.invoke = &Call::Call;
    fn.match = &Call::Match;
    fn.target = std::make_shared<F>(std::move(f));
    fn.method = method;
    return fn;
}

template <class F>
Function MakeStatic(F f, std::string_view names = {}, std::string_view notes = {}) {
    return MakeFunction<F, typename Sig<F>::Args>(std::move(f), false, names, notes);
}

template <class T, class F>
Function MakeMethod(F f, std::string_view names = {}, std::string_view notes = {}) {
    if constexpr (std::is_member_function_pointer_v<F>)
        return MakeFunction<F, typename AsSelf<T, typename Sig<F>::Args>::type>(f, true, names, notes);
    else
        return MakeFunction<F, typename Sig<F>::Args>(std::move(f), true, names, notes);
}

Function MakeRaw(int (*function)(lua_State*), std::string params, std::string results);

// A member of class type read as a field keeps the owner's lifetime rules: it shares an
// owned parent, watches an engine parent, borrows from a borrowed one.
void PushMember(lua_State* L, const Handle& parent, Handle&& member, const void* identity);

template <class T, class M>
int FieldGet(lua_State* L, const Function& fn) {
    T& self = Param<T&>::Get(L, 1, fn);
    M T::*pm = *static_cast<M T::**>(fn.target.get());
    if constexpr (kIsObject<std::remove_cv_t<M>>) {
        using D = std::remove_cv_t<M>;
        Handle h;
        D* p = const_cast<D*>(&(self.*pm));
        std::tie(h.cls, h.ptr) = Resolve(L, p);
        PushMember(L, *ToHandle(L, 1), std::move(h), IdentityOf(p));
    } else {
        lua::Push(L, self.*pm);
    }
    return 1;
}

template <class T, class M>
int FieldSet(lua_State* L, const Function& fn) {
    T& self = Param<T&>::Get(L, 1, fn);
    M T::*pm = *static_cast<M T::**>(fn.target.get());
    self.*pm = Param<M>::Get(L, 2, fn);
    return 0;
}

void RecordEnumType(EnumInfo& e, const std::type_info& type);

template <class E>
void RegisterEnum(const std::string& dotted, std::initializer_list<std::pair<std::string_view, E>> values) {
    static_assert(std::is_enum_v<E> || std::is_integral_v<E>);
    EnumInfo& e = EnumFor(dotted);
    if constexpr (std::is_enum_v<E>) RecordEnumType(e, typeid(E));
    e.values.clear();
    for (const auto& [n, v] : values) e.values.emplace_back(std::string(n), static_cast<std::int64_t>(v));
}

}  // namespace detail

// Adds a module of bindings; it runs before the next environment is built (or the next
// AllRegistered). Adding the same function again does nothing.
void AddModule(const char* name, void (*fn)());

template <class T>
class Class {
public:
    explicit Class(std::string_view name) : info_(detail::ClassFor<T>()) {
        info_.name = name;
        info_.constructors.name = "New";
        info_.constructors.qualified = info_.name + ".New";
    }

    // Scripts see B's members on T's objects, and T's objects pass where a B is wanted.
    template <class B>
    Class& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.base = &detail::ClassFor(typeid(B));
        info_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }

    // params names the parameters for the API writers ("effectPath, position"); notes
    // give a line on those the name does not explain ("loop: plays again when it ends").
    template <class F>
    Class& Static(std::string_view name, F f, std::string_view params = {}, std::string_view notes = {}) {
        Add(detail::SetIn(info_.statics, name, info_), detail::MakeStatic(std::move(f), params, notes));
        return *this;
    }
    // A function that works on the Lua stack itself (its arguments from index 1, any
    // count), for operations that take or build Lua values beyond the conversions.
    // params and results describe it to the API writers ("format: string, ...: any").
    Class& RawStatic(std::string_view name, int (*function)(lua_State*), std::string params = "...: any",
                     std::string results = "") {
        Add(detail::SetIn(info_.statics, name, info_), detail::MakeRaw(function, std::move(params), std::move(results)));
        return *this;
    }
    // A member function, or a function object whose first parameter is the object
    // (params names the others).
    template <class F>
    Class& Method(std::string_view name, F f, std::string_view params = {}, std::string_view notes = {}) {
        Add(detail::SetIn(info_.methods, name, info_), detail::MakeMethod<T>(std::move(f), params, notes));
        return *this;
    }
    // Getter: member function or function object taking the object. Setter likewise
    // with the value; without a setter the property is read-only.
    template <class G>
    Class& Property(std::string_view name, G getter) {
        PropertyInfo& p = detail::PropertyIn(info_.properties, name, info_);
        p.get = {Named(detail::MakeMethod<T>(std::move(getter)), p.qualified)};
        return *this;
    }
    template <class G, class S>
    Class& Property(std::string_view name, G getter, S setter) {
        Property(name, std::move(getter));
        PropertyInfo& p = detail::PropertyIn(info_.properties, name, info_);
        p.set = {Named(detail::MakeMethod<T>(std::move(setter)), p.qualified)};
        return *this;
    }
    // A public data member, read and written (read-only when const).
    template <class M>
    Class& Field(std::string_view name, M T::*member) {
        PropertyInfo& p = detail::PropertyIn(info_.properties, name, info_);
        p.get = {Named(MemberFunction(member, &detail::FieldGet<T, M>), p.qualified)};
        if constexpr (!std::is_const_v<M>) p.set = {Named(MemberFunction(member, &detail::FieldSet<T, M>), p.qualified)};
        return *this;
    }
    template <class M>
    Class& ReadOnlyField(std::string_view name, M T::*member) {
        PropertyInfo& p = detail::PropertyIn(info_.properties, name, info_);
        p.get = {Named(MemberFunction(member, &detail::FieldGet<T, M>), p.qualified)};
        return *this;
    }

    template <class G>
    Class& StaticProperty(std::string_view name, G getter) {
        PropertyInfo& p = detail::PropertyIn(info_.staticProperties, name, info_);
        p.get = {Named(detail::MakeStatic(std::move(getter)), p.qualified)};
        return *this;
    }
    template <class G, class S>
    Class& StaticProperty(std::string_view name, G getter, S setter) {
        StaticProperty(name, std::move(getter));
        PropertyInfo& p = detail::PropertyIn(info_.staticProperties, name, info_);
        p.set = {Named(detail::MakeStatic(std::move(setter)), p.qualified)};
        return *this;
    }
    // A static variable, read and written (read-only when const). Variables of class
    // type are handed out by reference.
    template <class V>
    Class& StaticField(std::string_view name, V* variable) {
        if constexpr (std::is_const_v<V> || !std::is_copy_assignable_v<V>) {
            return StaticProperty(name, [variable]() -> const V& { return *variable; });
        } else {
            using Arg = std::conditional_t<detail::kIsObject<V>, const V&, V>;
            return StaticProperty(name, [variable]() -> V& { return *variable; },
                                  [variable](Arg v) { *variable = v; });
        }
    }
    template <class V>
    Class& ReadOnlyStaticField(std::string_view name, V* variable) {
        return StaticProperty(name, [variable]() -> const V& { return *variable; });
    }

    // Class.New(args...) and Class(args...) make an object owned by the script.
    template <class... A>
    Class& Constructor(std::string_view params = {}, std::string_view notes = {}) {
        return Factory([](A... a) { return std::make_shared<T>(std::forward<A>(a)...); }, params, notes);
    }
    // A constructor overload made by a function returning std::shared_ptr<T> (or T).
    template <class F>
    Class& Factory(F f, std::string_view params = {}, std::string_view notes = {}) {
        Add(info_.constructors, detail::MakeStatic(std::move(f), params, notes));
        return *this;
    }

    // A nested enumeration: ThisClass.Name.Value == integer value.
    template <class E>
    Class& Enum(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> values) {
        detail::RegisterEnum(info_.name + "." + std::string(name), values);
        return *this;
    }

private:
    static void Add(FunctionSet& set, Function fn) {
        fn.name = &set.qualified;
        set.overloads.push_back(std::move(fn));
    }
    static Function Named(Function fn, const std::string& qualified) {
        fn.name = &qualified;
        return fn;
    }
    template <class M>
    static Function MemberFunction(M T::*member, Invoke invoke) {
        Function fn;
        auto sig = std::make_shared<Signature>();
        sig->params = {&detail::TypeTextOf<T>, &detail::TypeTextOf<M>};
        sig->results = {&detail::TypeTextOf<M>};
        fn.sig = std::move(sig);
        fn.invoke = invoke;
        fn.target = std::make_shared<M T::*>(member);
        fn.method = true;
        return fn;
    }

    ClassInfo& info_;
};

// A top-level enumeration: Name.Value == integer value.
template <class E>
void Enum(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> values) {
    detail::RegisterEnum(std::string(name), values);
}

}  // namespace lua

// Defines the function of a module of bindings, salvo_lua_module_<name>, at namespace scope.
#define SALVO_LUA_MODULE(name) void salvo_lua_module_##name()
// Declares it where the floor's RegisterLua adds it (at global scope, like the definitions).
#define SALVO_LUA_DECLARE_MODULE(name) void salvo_lua_module_##name()
#define SALVO_LUA_ADD_MODULE(name) ::lua::AddModule(#name, &salvo_lua_module_##name)
