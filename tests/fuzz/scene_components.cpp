// Every registered component, each on an object of its own, with the input as
// its fields, in one scene played for a few frames.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    rapidjson::Document fields;
    fields.Parse(reinterpret_cast<const char*>(data), size);
    if (fields.HasParseError() || !fields.IsObject()) fields.SetObject();
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> w(text);
    static const std::vector<std::string> types = engine::ComponentRegistry::TypeNames();
    w.StartObject();
    w.Key("objects");
    w.StartArray();
    for (const std::string& type : types) {
        w.StartObject();
        w.Key("name");
        w.String(type.c_str());
        w.Key("components");
        w.StartArray();
        w.StartObject();
        w.Key("type");
        w.String(type.c_str());
        w.Key("fields");
        fields.Accept(w);
        w.EndObject();
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    engine::SceneManager::LoadSceneFromText("fuzz", text.GetString(), engine::LoadSceneMode::Single);
    for (int i = 0; i < 4; ++i) engine::Engine::Step(0.05f);
    engine::Engine::Reset();
    return 0;
}
