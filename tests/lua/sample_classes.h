/*
 * Supplies small C++ types whose results show which binding path was taken: an argument is
 * doubled, a setter multiplies by ten, an overload returns its own parameter types as text. Widget
 * carries the value, pointer, container and callback conversions, and Gadget adds inheritance.
 * Node goes through the stages of an engine object's life, and Hooks stores functions that came
 * from scripts. Much of the state is static and so outlives a test; whoever changes it has to put
 * it back.
 */
#pragma once
// A test-only framework surface exercising every kind of binding.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/object.h"
#include "lua/lua_stack.h"

namespace sample {

// With gaps between the values, a script that reads 5 for Green shows the enumerator's value and
// not its position, 1.
enum class Color : std::int32_t { Red = 0, Green = 5, Blue = 9 };

struct Record {
    std::int32_t id = 0;
    std::string label;
};

class Widget {
public:
    Widget() = default;
    explicit Widget(std::int32_t v) : value(v) {}
    Widget(std::string n, std::int32_t v) : value(v), name(std::move(n)) {}
    virtual ~Widget() = default;

    std::int32_t value = 0;
    std::string name;
    Color color = Color::Red;
    Record record;
    glm::vec3 position{};
    // Const, so a binding can only read it. It also deletes Widget's implicit assignment
    // operators, while copy construction still works.
    const std::int32_t serial = 42;

    static inline std::int32_t counter = 0;
    static inline const std::string kKind = "widget";

    std::int32_t Add(std::int32_t a) { return value += a; }
    std::string Describe() const { return name + ":" + std::to_string(value); }
    virtual std::string Kind() const { return "Widget"; }
    std::int32_t GetHidden() const { return hidden_; }
    // Stores ten times the input, so a script that writes 4 and reads 40 proves that the setter
    // ran.
    void SetHidden(std::int32_t h) { hidden_ = h * 10; }

    static std::int32_t Twice(std::int32_t x) { return 2 * x; }
    static std::optional<std::string> Maybe(std::optional<std::string> s) {
        return s ? std::optional<std::string>(*s + "!") : std::nullopt;
    }
    static std::vector<std::int32_t> Reverse(std::vector<std::int32_t> v) { return {v.rbegin(), v.rend()}; }
    // The span carries its length, so zero bytes inside a Lua string are reversed like the others.
    static std::vector<std::uint8_t> ReverseBytes(std::span<const std::uint8_t> b) { return {b.rbegin(), b.rend()}; }
    static std::size_t ByteCount(const std::vector<std::uint8_t>& b) { return b.size(); }
    static std::int32_t Apply(const std::function<std::int32_t(std::int32_t)>& f, std::int32_t x) { return f(x); }
    // Captures n by value because the returned function outlives this call.
    static std::function<std::int32_t(std::int32_t)> Adder(std::int32_t n) {
        return [n](std::int32_t x) { return x + n; };
    }
    static std::function<std::int32_t()> Constant(std::int32_t n) {
        return [n] { return n; };
    }
    static void Throw(std::string_view what) { throw std::runtime_error(std::string(what)); }
    static std::string TypeName(lua::TypeRef t);
    // One object for the whole process: a change made through the reference is still there in the
    // next test.
    static Widget& Shared() {
        static Widget w("shared", 1);
        return w;
    }
    static std::shared_ptr<Widget> Make(std::int32_t v) { return std::make_shared<Widget>(v); }
    static Color Next(Color c) { return c == Color::Red ? Color::Green : Color::Blue; }
    static glm::vec3 Scale(glm::vec3 v, float k) { return v * k; }
    // Null gives -1, which keeps nil apart from a default widget's 0.
    static std::int32_t CountOf(const Widget* w) { return w ? w->value : -1; }

private:
    std::int32_t hidden_ = 0;
};

class Gadget : public Widget {
public:
    using Widget::Widget;
    std::string Kind() const override { return "Gadget"; }
    std::string Extra() const { return "extra:" + name; }
};

// Overloads told apart by argument count and Lua types.
struct Overloads {
    static std::string Int(std::int32_t) { return "int"; }
    static std::string Float(float) { return "float"; }
    static std::string Text(std::string_view) { return "string"; }
    static std::string Flag(bool) { return "bool"; }
    static std::string Two(std::int32_t, std::int32_t) { return "int,int"; }
    static std::string Object(const Widget&) { return "Widget"; }
    static std::string Vector(glm::vec3) { return "Vector3"; }
    static std::string None() { return "none"; }
};

// An engine object whose destruction scripts must notice.
class Node : public engine::Object {
public:
    explicit Node(std::string name) : engine::Object(std::move(name)) {}
    // Only marks the object; the memory stays until the last shared_ptr goes, so destroyed and
    // freed can be tested as separate stages.
    void Destroy() { MarkDestroyed(); }
    std::string Name() const { return GetName(); }
    std::int32_t hits = 0;
    Record tag;

    static inline std::shared_ptr<Node> current;
    // Lends a pointer without ownership, null when current is empty.
    static Node* Current() { return current.get(); }
    static std::shared_ptr<Node> CurrentShared() { return current; }
};

// Callbacks kept by the framework, like event handlers.
struct Hooks {
    static inline std::vector<std::function<void(std::int32_t)>> handlers;
    static inline std::function<bool()> predicate;
    static inline std::function<void(Node&)> onNode;
    static void SetOnNode(std::function<void(Node&)> f) { onNode = std::move(f); }
    static void Add(std::function<void(std::int32_t)> f) { handlers.push_back(std::move(f)); }
    static void SetPredicate(std::function<bool()> f) { predicate = std::move(f); }
    static void Fire(std::int32_t v) {
        for (auto& h : handlers) h(v);
    }
    static void Clear() {
        handlers.clear();
        predicate = nullptr;
        onNode = nullptr;
    }
};

// Adds the module that binds the samples (sample_classes_test.cpp); call before an
// environment is built.
void AddSamples();

}  // namespace sample
