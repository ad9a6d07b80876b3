// Registration of the test-only classes, and the binding features seen from scripts.
#include "sample_classes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lua/lua_class.h"
#include "support/lua_test.h"

namespace sample {

std::string Widget::TypeName(lua::TypeRef t) {
    if (t.cls) return "class " + t.cls->name;
    if (t.enumeration) return "enum " + t.enumeration->name + " " + std::to_string(t.enumeration->values.size());
    return "none";
}

}  // namespace sample

SALVO_LUA_MODULE(test_samples) {
    using namespace sample;
    // Members are given as pointers to functions or data, or as lambdas taking the object first.
    // The entry decides whether a script may assign: hidden has a getter and a setter, while label
    // has only a getter and serial and kKind are const, so those three refuse writes.
    lua::Class<Widget>("Sample.Widget")
        .Constructor<>()
        .Constructor<std::int32_t>()
        .Constructor<std::string, std::int32_t>()
        .Static("Twice", &Widget::Twice)
        .Static("Maybe", &Widget::Maybe)
        .Static("Reverse", &Widget::Reverse)
        .Static("ReverseBytes", &Widget::ReverseBytes)
        .Static("ByteCount", &Widget::ByteCount)
        .Static("Apply", &Widget::Apply)
        .Static("Adder", &Widget::Adder)
        .Static("Constant", &Widget::Constant)
        .Static("Throw", &Widget::Throw)
        .Static("TypeName", &Widget::TypeName)
        .Static("Make", &Widget::Make)
        .Static("Next", &Widget::Next)
        .Static("Scale", &Widget::Scale)
        .Static("CountOf", &Widget::CountOf)
        .StaticProperty("Shared", &Widget::Shared)
        .StaticField("counter", &Widget::counter)
        .StaticField("kKind", &Widget::kKind)
        .Method("Add", &Widget::Add)
        .Method("Describe", &Widget::Describe)
        .Method("Kind", &Widget::Kind)
        .Method("Plus", [](const Widget& w, std::int32_t n) { return w.value + n; })
        .Field("value", &Widget::value)
        .Field("name", &Widget::name)
        .Field("color", &Widget::color)
        .Field("record", &Widget::record)
        .Field("position", &Widget::position)
        .Field("serial", &Widget::serial)
        .Property("hidden", &Widget::GetHidden, &Widget::SetHidden)
        .Property("label", [](const Widget& w) { return "<" + w.name + ">"; })
        .Enum<Color>("Color", {{"Red", Color::Red}, {"Green", Color::Green}, {"Blue", Color::Blue}});
    // Only Extra is added here; Describe, Kind and the statics reach scripts through Base. Scripts
    // get just the constructor listed, although the C++ class has more.
    lua::Class<Gadget>("Sample.Gadget")
        .Base<Widget>()
        .Constructor<std::string, std::int32_t>()
        .Method("Extra", &Gadget::Extra);
    lua::Class<Record>("Sample.Widget.Record")
        .Constructor<>()
        .Field("id", &Record::id)
        .Field("label", &Record::label);
    // Registering a name again adds an overload instead of replacing the earlier one, so all eight
    // stay callable as Pick.
    lua::Class<Overloads>("Sample.Overloads")
        .Static("Pick", &Overloads::Int)
        .Static("Pick", &Overloads::Float)
        .Static("Pick", &Overloads::Text)
        .Static("Pick", &Overloads::Flag)
        .Static("Pick", &Overloads::Two)
        .Static("Pick", &Overloads::Object)
        .Static("Pick", &Overloads::Vector)
        .Static("Pick", &Overloads::None);
    lua::Class<Node>("Sample.Node")
        .StaticProperty("current", &Node::Current)
        .Static("CurrentShared", &Node::CurrentShared)
        .Method("Name", &Node::Name)
        .Field("hits", &Node::hits)
        .Field("tag", &Node::tag);
    lua::Class<Hooks>("Sample.Hooks")
        .Static("Add", &Hooks::Add)
        .Static("SetPredicate", &Hooks::SetPredicate)
        .Static("SetOnNode", &Hooks::SetOnNode)
        .Static("Fire", &Hooks::Fire)
        .RawStatic("Count", [](lua_State* L) {
            // Top is read before the push, so it is the number of arguments, a trailing nil
            // included: Count(1, {}, nil) pushes 3. The returned 1 tells Lua how many results are
            // on the stack.
            lua::detail::PushInteger(L, lua::detail::Top(L));
            return 1;
        });
    // Registers Color a second time, under a global name and with two of its three names;
    // Sample.Widget.Color keeps its own three.
    lua::Enum<Color>("SampleColor", {{"Red", Color::Red}, {"Green", Color::Green}});
}

void sample::AddSamples() { SALVO_LUA_ADD_MODULE(test_samples); }

namespace {

using ::testing::HasSubstr;

// Adds the samples before LuaTest builds its environment.
struct WithSamples {
    WithSamples() { sample::AddSamples(); }
};

// Base order matters: C++ constructs bases in the order listed, so WithSamples must stay before
// LuaTest. With the two swapped, the first environment would be built without the Sample classes.
class Binding : private WithSamples, public testing_support::LuaTest {
protected:
    // Resets statics that would leak into the next test. GoogleTest calls this before it destroys
    // the fixture, so Lua functions held in Hooks are released first. Widget::Shared is not reset
    // here; the test that changes it restores it.
    void TearDown() override {
        sample::Widget::counter = 0;
        sample::Node::current.reset();
        sample::Hooks::Clear();
    }
};

TEST_F(Binding, StaticFunctionsAndConversions) {
    EXPECT_EQ(14, Eval<int>("Sample.Widget.Twice(7)"));
    EXPECT_EQ(8, Eval<int>("Sample.Widget.Twice(4.0)")) << "a float with an integer value is an integer";
    EXPECT_EQ("a!", Eval<std::string>("Sample.Widget.Maybe('a')"));
    EXPECT_TRUE(Eval<bool>("Sample.Widget.Maybe(nil) == nil"));
    EXPECT_EQ("3,2,1", Eval<std::string>("table.concat(Sample.Widget.Reverse({1, 2, 3}), ',')"));
    // The doubled backslash hands the zero escape to Lua. The wanted string is given its length,
    // 3, because the constructor without one would stop at the zero byte.
    EXPECT_EQ(std::string("c\0a", 3), Eval<std::string>("Sample.Widget.ReverseBytes('a\\0c')"));
    EXPECT_EQ(3, Eval<int>("Sample.Widget.ByteCount('a\\0c')"));
    EXPECT_EQ(5, Eval<int>("Sample.Widget.Next(Sample.Widget.Color.Red)"));
    EXPECT_EQ(6.0f, Eval<float>("Sample.Widget.Scale(Vector3.New(1, 2, 3), 2).z"));
    EXPECT_EQ(-1, Eval<int>("Sample.Widget.CountOf(nil)"));
    EXPECT_EQ(3, Eval<int>("Sample.Widget.CountOf(Sample.Widget(3))"));
}

TEST_F(Binding, ConstructorsFieldsPropertiesAndMethods) {
    Run(R"(
        w = Sample.Widget.New('w', 2)
        w.value = w.value + 1
        w.name = 'ww'
        w.color = Sample.Widget.Color.Blue
        w.hidden = 4
        w.position = Vector3.New(1, 2, 3)
        w.record.id = 77
    )");
    EXPECT_EQ("ww:3", Eval<std::string>("w:Describe()"));
    // Add changes the widget, from 3 to 5, and the next line counts on it: Plus only reads, giving
    // 5 + 10 = 15.
    EXPECT_EQ(5, Eval<int>("w:Add(2)"));
    EXPECT_EQ(15, Eval<int>("w:Plus(10)"));
    EXPECT_EQ(9, Eval<int>("w.color"));
    EXPECT_EQ(40, Eval<int>("w.hidden"));
    EXPECT_EQ("<ww>", Eval<std::string>("w.label"));
    EXPECT_EQ(2.0f, Eval<float>("w.position.y"));
    EXPECT_EQ(77, Eval<int>("w.record.id")) << "a record field is the owner's, not a copy";
    EXPECT_EQ(42, Eval<int>("w.serial"));
    EXPECT_EQ(0, Eval<int>("Sample.Widget().value")) << "Class(...) constructs too";
    EXPECT_EQ(9, Eval<int>("Sample.Widget(9).value"));
    EXPECT_TRUE(Eval<bool>("w.nothing == nil"));

    EXPECT_THAT(ErrorOf("w.serial = 1"), HasSubstr("read-only"));
    EXPECT_THAT(ErrorOf("w.label = 'x'"), HasSubstr("read-only"));
    EXPECT_THAT(ErrorOf("w.unknown = 1"), HasSubstr("no writable member 'unknown'"));
    EXPECT_THAT(ErrorOf("Sample.Widget.Twice('x')"),
                HasSubstr("bad argument #1 to 'Sample.Widget.Twice' (integer expected, got string)"));
    // Called with a dot, 3 lands in the place of self, so the failure is about self and not about
    // argument #1.
    EXPECT_THAT(ErrorOf("w.Add(3)"), HasSubstr("bad self"));
}

// Lua numbers that the C++ parameter cannot hold are argument errors, never wrapped.
TEST_F(Binding, NumbersOutsideTheParameterTypeAreArgumentErrors) {
    Run("w = Sample.Widget(1)");
    struct Case {
        const char* code;
        const char* error;
    } const cases[] = {
        {"Sample.Widget.Twice(2^32 + 3)",
         "bad argument #1 to 'Sample.Widget.Twice' (value 4294967299 is outside -2147483648..2147483647)"},
        {"Sample.Widget.Twice(math.tointeger(2^32) + 5)", "(value 4294967301 is outside -2147483648..2147483647)"},
        {"Sample.Widget.Twice(1e10)", "(value 10000000000 is outside -2147483648..2147483647)"},
        {"Sample.Widget.Twice(-2^31 - 1)", "(value -2147483649 is outside"},
        {"Sample.Widget.Twice(2.5)", "bad argument #1 to 'Sample.Widget.Twice' (number has no integer representation)"},
        {"Sample.Widget.Twice(1e30)", "(number has no integer representation)"},
        {"Sample.Widget.Twice(0/0)", "(number has no integer representation)"},
        {"Sample.Widget.Twice('2.5')", "(number has no integer representation)"},
        {"Sample.Widget.Next(2^40)", "bad argument #1 to 'Sample.Widget.Next' (value 1099511627776 is outside"},
        {"w:Plus(2^31)", "bad argument #1 to 'Sample.Widget.Plus' (value 2147483648 is outside"},
        {"w.value = 2^31", "bad argument #1 to 'Sample.Widget.value' (value 2147483648 is outside"},
        {"w.value = 0.5", "bad argument #1 to 'Sample.Widget.value' (number has no integer representation)"},
        {"Sample.Widget.Scale(Vector3.New(1, 2, 3), 1e39)",
         "bad argument #2 to 'Sample.Widget.Scale' (number 1e+39 is too large for a float)"},
        {"Sample.Widget.Twice({})", "(integer expected, got table)"},
    };
    // The messages tell two checks apart. 1e10 is a whole number that fits Lua's 64-bit integer,
    // so it fails on the int32 range; 2.5, 1e30 and NaN have no such integer and fail as numbers.
    // Wrapping would turn 2^32 + 3 into 3 and return 6. Numeric strings are converted first, so
    // '2.5' fails like 2.5. For w:Plus, self is not counted in the argument number.
    for (const Case& c : cases) EXPECT_THAT(ErrorOf(c.code), HasSubstr(c.error)) << c.code;
    EXPECT_EQ(1, Eval<int>("w.value")) << "a refused value leaves the field alone";
    // The edges that must still pass: -2^30 doubles to exactly the lowest int32, and the string
    // '1073741823' to one below the highest.
    EXPECT_EQ(-2147483648LL, Eval<long long>("Sample.Widget.Twice(-2^30)"));
    EXPECT_EQ(2147483646LL, Eval<long long>("Sample.Widget.Twice('1073741823')"));
    // Infinity is let through as a float, although the finite 1e39 above is refused.
    EXPECT_TRUE(Eval<bool>("Sample.Widget.Scale(Vector3.New(1, 1, 1), math.huge).x == math.huge"));
}

TEST_F(Binding, NestedRecordKeepsItsOwnerAlive) {
    // After this line the script reaches the widget only through r. Two collections are run
    // because Lua frees an object with a finalizer only in a cycle after the one that finalizes
    // it.
    Run("r = Sample.Widget(1).record; collectgarbage(); collectgarbage()");
    Run("r.label = 'kept'");
    EXPECT_EQ("kept", Eval<std::string>("r.label"));
    EXPECT_EQ(5, Eval<int>("(function() local x = Sample.Widget.Record.New(); x.id = 5; return x.id end)()"));
}

TEST_F(Binding, StaticPropertiesFieldsAndEnums) {
    Run("Sample.Widget.counter = 12");
    EXPECT_EQ(12, sample::Widget::counter);
    EXPECT_EQ("widget", Eval<std::string>("Sample.Widget.kKind"));
    EXPECT_THAT(ErrorOf("Sample.Widget.kKind = 'x'"), HasSubstr("read-only"));
    EXPECT_EQ("shared:1", Eval<std::string>("Sample.Widget.Shared:Describe()"));
    Run("Sample.Widget.Shared.value = 3");
    EXPECT_EQ(3, sample::Widget::Shared().value) << "a service returned by reference is the service itself";
    // Shared lives as long as the process, so value goes back to 1; a repeated run would otherwise
    // miss "shared:1" above.
    sample::Widget::Shared().value = 1;
    EXPECT_EQ(5, Eval<int>("Sample.Widget.Color.Green"));
    EXPECT_EQ(5, Eval<int>("SampleColor.Green"));
    EXPECT_EQ("enum Sample.Widget.Color 3", Eval<std::string>("Sample.Widget.TypeName(Sample.Widget.Color)"));
    EXPECT_EQ("class Sample.Gadget", Eval<std::string>("Sample.Widget.TypeName(Sample.Gadget)"));
}

TEST_F(Binding, DerivedClassSeesBaseMembersAndPassesAsBase) {
    Run("g = Sample.Gadget('g', 4)");
    EXPECT_EQ("g:4", Eval<std::string>("g:Describe()"));
    EXPECT_EQ("extra:g", Eval<std::string>("g:Extra()"));
    // Bound as Widget::Kind, but the call is virtual, so the Gadget answers.
    EXPECT_EQ("Gadget", Eval<std::string>("g:Kind()"));
    EXPECT_EQ(4, Eval<int>("Sample.Widget.CountOf(g)"));
    EXPECT_EQ(2, Eval<int>("Sample.Gadget.Twice(1)")) << "statics of the base through the derived table";
    // Lookup goes from derived to base only: Extra reads as nil on a plain Widget, and the message
    // is Lua's own for calling nil.
    EXPECT_THAT(ErrorOf("Sample.Widget(1):Extra()"), HasSubstr("attempt to call a nil value"));
}

TEST_F(Binding, ObjectsReturnedAsTheirDynamicClass) {
    // A Gadget handed out through a Widget pointer still shows Gadget's members.
    static sample::Gadget gadget("dyn", 1);
    // The cast leaves Widget* as the static type, so Extra can be found only through the object's
    // runtime type. The gadget is static and so outlasts the environment that refers to it.
    env.SetGlobal("w", static_cast<sample::Widget*>(&gadget));
    EXPECT_EQ("extra:dyn", Eval<std::string>("w:Extra()"));
}

TEST_F(Binding, OverloadsChosenByCountAndType) {
    struct Case {
        const char* args;
        const char* chosen;
    } cases[] = {
        {"1", "int"},          {"1.5", "float"},      {"'s'", "string"},      {"true", "bool"},
        {"1, 2", "int,int"},   {"Sample.Widget()", "Widget"}, {"Vector3.New(1,2,3)", "Vector3"}, {"", "none"},
        {"Sample.Gadget('g', 1)", "Widget"},
    };
    // With one argument the type decides: 1 goes to Int and 1.5 to Float although both are Lua
    // numbers, and a Gadget is accepted as a Widget. The empty row becomes Pick() and reaches
    // None.
    for (const Case& c : cases)
        EXPECT_EQ(c.chosen, Eval<std::string>(std::string("Sample.Overloads.Pick(") + c.args + ")")) << c.args;
    EXPECT_THAT(ErrorOf("Sample.Overloads.Pick({})"), HasSubstr("no overload of 'Sample.Overloads.Pick' takes (table)"));
    EXPECT_THAT(ErrorOf("Sample.Overloads.Pick(1, 2, 3)"), HasSubstr("no overload"));
}

TEST_F(Binding, CallbacksBothWays) {
    EXPECT_EQ(21, Eval<int>("Sample.Widget.Apply(function(x) return x * 3 end, 7)"));
    EXPECT_EQ(12, Eval<int>("Sample.Widget.Adder(2)(10)"));
    EXPECT_EQ(4, Eval<int>("Sample.Widget.Constant(4)()"));
    EXPECT_EQ(3, Eval<int>("Sample.Hooks.Count(1, {}, nil)")) << "raw functions see the stack as it is";
    EXPECT_THAT(ErrorOf("Sample.Widget.Adder(2)('x')"), HasSubstr("bad argument #1 to callback"));
    // A Lua function that went into the framework comes back as itself.
    Run("f = function() return true end; Sample.Hooks.SetPredicate(f)");
    ASSERT_TRUE(sample::Hooks::predicate);
    EXPECT_TRUE(sample::Hooks::predicate());
    Run("seen = {}; Sample.Hooks.Add(function(v) seen[#seen + 1] = v end); Sample.Hooks.Add(function(v) seen[#seen + 1] = -v end)");
    sample::Hooks::Fire(3);
    EXPECT_EQ("3,-3", Eval<std::string>("table.concat(seen, ',')"));
    Run("g = function() end; Sample.Hooks.Add(g); Sample.Hooks.Add(g)");
    ASSERT_EQ(4u, sample::Hooks::handlers.size());
    EXPECT_NE(nullptr, lua::CallbackIdentity(sample::Hooks::handlers[2]));
    // The same Lua function added twice gives one identity, though each handler is a std::function
    // of its own; handlers 0 and 1 come from two different function expressions and differ.
    EXPECT_EQ(lua::CallbackIdentity(sample::Hooks::handlers[2]), lua::CallbackIdentity(sample::Hooks::handlers[3]));
    EXPECT_NE(lua::CallbackIdentity(sample::Hooks::handlers[0]), lua::CallbackIdentity(sample::Hooks::handlers[1]));
}

TEST_F(Binding, CppExceptionBecomesLuaError) {
    // With its limit of 0 the gsub replaces nothing, so the entire message that pcall caught is
    // compared: the bound name and the exception text, without the traceback that ErrorOf brings
    // along below.
    EXPECT_EQ("false Sample.Widget.Throw: boom",
              Eval<std::string>("(function() local ok, e = pcall(Sample.Widget.Throw, 'boom'); "
                                "return tostring(ok) .. ' ' .. e:gsub('^.-: ', '', 0) end)()"));
    std::string err = ErrorOf("Sample.Widget.Throw('bang')");
    EXPECT_THAT(err, HasSubstr("Sample.Widget.Throw: bang"));
    EXPECT_THAT(err, HasSubstr("stack traceback"));
}

TEST_F(Binding, ScriptErrorInsideAFrameworkCallIsReportedAndGivesDefault) {
    // The error does not pass through Apply: it is logged, the callback returns int's default, 0,
    // and the calling script goes on.
    EXPECT_EQ(0, Eval<int>("Sample.Widget.Apply(function(x) error('inner failure') end, 7)"));
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_THAT(log.Errors()[0], HasSubstr("inner failure"));
    EXPECT_THAT(log.Errors()[0], HasSubstr("stack traceback"));
}

TEST_F(Binding, EngineObjectsReadAsDestroyedOnceTheEngineDestroysThem) {
    sample::Node::current = std::make_shared<sample::Node>("hero");
    Run("n = Sample.Node.current; n.hits = 3");
    EXPECT_EQ(3, sample::Node::current->hits);
    EXPECT_EQ("hero", Eval<std::string>("n:Name()"));
    // rawequal skips metamethods, so the raw pointer and the shared_ptr must both arrive as the
    // very same Lua value as n.
    EXPECT_TRUE(Eval<bool>("n == Sample.Node.current and rawequal(n, Sample.Node.CurrentShared())"));
    EXPECT_FALSE(Eval<bool>("IsNull(n) or n:IsNull() or EngineObjectExtention.IsNull(n)"));
    // Taken while the node is alive, to be tried again after Destroy: access to the nested record
    // depends on its owner's state.
    Run("tag = n.tag");
    // Engine objects handed to scripts by reference are the objects themselves, never copies.
    Run("Sample.Hooks.SetOnNode(function(x) sameNode = rawequal(x, n); x.hits = 9 end)");
    // Here C++ calls into Lua with a Node&. The handler must receive the existing handle, and its
    // write of 9 must reach the C++ object.
    sample::Hooks::onNode(*sample::Node::current);
    EXPECT_TRUE(env.GetGlobal<bool>("sameNode"));
    EXPECT_EQ(9, sample::Node::current->hits);
    auto touch = env.DoString<lua::LuaFunction>("return function(x) return x.hits end").value;
    EXPECT_EQ(9, touch.Call<int>(*sample::Node::current).value);

    // Only the mark is set: current still holds the memory, so the errors below come from the
    // destroyed state and not from a freed node.
    sample::Node::current->Destroy();
    EXPECT_TRUE(Eval<bool>("IsNull(n) and n:IsNull() and EngineObjectExtention.IsNull(n)"));
    EXPECT_THAT(ErrorOf("n:Name()"), HasSubstr("attempt to use a destroyed object"));
    EXPECT_THAT(ErrorOf("return n.hits"), HasSubstr("attempt to use a destroyed object"));
    EXPECT_THAT(ErrorOf("return tag.id"), HasSubstr("attempt to use a destroyed object"));

    sample::Node::current.reset();  // freed: the handle must not dangle
    EXPECT_TRUE(Eval<bool>("IsNull(n) and IsNull(nil)"));
    EXPECT_THAT(ErrorOf("n.hits = 1"), HasSubstr("attempt to use a destroyed object"));
    EXPECT_TRUE(Eval<bool>("Sample.Node.current == nil"));
    EXPECT_THAT(Eval<std::string>("tostring(n)"), HasSubstr("destroyed"));

    // A new object at a recycled address gets a fresh handle, not the stale one.
    sample::Node::current = std::make_shared<sample::Node>("next");
    EXPECT_EQ("next", Eval<std::string>("Sample.Node.current:Name()"));
    EXPECT_TRUE(Eval<bool>("IsNull(n) and not IsNull(Sample.Node.current)"));
}

}  // namespace
