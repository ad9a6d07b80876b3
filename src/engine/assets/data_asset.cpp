/*
 * Maps class names to a factory and an optional field reader, and builds data assets from JSON
 * text with them. Read parses the text, looks up the class it names, lets the factory make the
 * asset and passes the "fields" object to the reader. ReadInto refreshes an existing asset from
 * new text, using Read as a trial run. All of it shares one registry map, so a class must be
 * registered before text naming it is read.
 */
#include "engine/data_asset.h"

#include <map>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/log.h"
#include "engine/json_document.h"

namespace engine {

namespace {
struct ClassEntry {
    DataAssetRegistry::Factory factory;
    DataAssetRegistry::FieldReader reader;
};
// A function-local static is built on first use, so registrations made from static initialisers
// elsewhere find the map ready.
std::map<std::string, ClassEntry>& Classes() {
    static std::map<std::string, ClassEntry> classes;
    return classes;
}
}  // namespace

bool DataAssetRegistry::Register(const std::string& className, Factory factory, FieldReader reader) {
    // emplace leaves an existing entry untouched, so the first registration stays in force.
    auto [it, added] = Classes().emplace(className, ClassEntry{std::move(factory), std::move(reader)});
    if (!added) Log::Error("[DataAssetRegistry] class already registered: " + className);
    return added;
}

bool DataAssetRegistry::Contains(const std::string& className) { return Classes().count(className) != 0; }
void DataAssetRegistry::Unregister(const std::string& className) { Classes().erase(className); }

std::vector<std::string> DataAssetRegistry::ClassNames() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : Classes()) names.push_back(name);
    return names;
}

// The class name is stamped here, not by the factory. The field reader does not run, so the asset
// keeps the values its factory gave it until ReadFields is called.
std::shared_ptr<DataAsset> DataAssetRegistry::Create(const std::string& className) {
    auto entry = Classes().find(className);
    if (entry == Classes().end()) return nullptr;
    auto asset = entry->second.factory();
    if (asset) asset->className_ = className;
    return asset;
}

void DataAssetRegistry::ReadFields(const std::string& className, DataAsset& asset, const rapidjson::Value& fields) {
    auto entry = Classes().find(className);
    // An unknown class, or one registered without a reader, leaves the asset as it is.
    if (entry != Classes().end() && entry->second.reader) entry->second.reader(asset, fields);
}

std::shared_ptr<DataAsset> DataAssetRegistry::Read(const std::string& text, const std::string& name,
                                                   const std::string& origin) {
    rapidjson::Document doc;
    const json::ParseOutcome parsed = json::Parse(doc, text);
    if (!parsed || !doc.IsObject()) {
        Log::Error("[DataAsset] " + origin + " is not a data asset: " +
                   (!parsed ? parsed.Message() : "not an object"));
        return nullptr;
    }
    auto cls = doc.FindMember("class");
    if (cls == doc.MemberEnd() || !cls->value.IsString()) {
        Log::Error("[DataAsset] " + origin + " names no class");
        return nullptr;
    }
    const std::string className = cls->value.GetString();
    auto entry = Classes().find(className);
    if (entry == Classes().end()) {
        Log::Error("[DataAsset] " + origin + " has the unknown class " + className);
        return nullptr;
    }
    std::shared_ptr<DataAsset> asset;
    // A std::exception from the factory or the reader becomes one error line and a null result,
    // and the half-read asset is dropped.
    try {
        asset = entry->second.factory();
        if (!asset) return nullptr;
        asset->SetName(name);
        asset->className_ = className;
        static const rapidjson::Value emptyFields(rapidjson::kObjectType);
        auto fields = doc.FindMember("fields");
        // A missing or non-object "fields" still runs the reader, on an empty object.
        const rapidjson::Value& f = fields != doc.MemberEnd() && fields->value.IsObject() ? fields->value : emptyFields;
        if (entry->second.reader) entry->second.reader(*asset, f);
    } catch (const std::exception& e) {
        Log::Error("[DataAsset] " + origin + " could not be read: " + e.what());
        return nullptr;
    }
    return asset;
}

// Updates target in place, so those who already hold it see the new values.
bool DataAssetRegistry::ReadInto(DataAsset& target, const std::string& text, const std::string& origin) {
    // A full read first: a malformed file changes nothing in the asset in use.
    auto fresh = Read(text, target.GetName(), origin);
    if (!fresh) return false;
    if (fresh->className_ != target.className_) {
        Log::Error("[DataAsset] " + origin + " changed its class from " + target.className_ + " to " +
                   fresh->className_);
        return false;
    }
    // Read has just found this same class name, which is why the lookup goes unchecked.
    const ClassEntry& entry = Classes().find(target.className_)->second;
    if (!entry.reader) return true;
    // Read returned only the asset, so the text is parsed again for its fields; it was a valid
    // object the first time, hence the ignored outcome.
    rapidjson::Document doc;
    (void)json::Parse(doc, text);
    static const rapidjson::Value emptyFields(rapidjson::kObjectType);
    auto fields = doc.FindMember("fields");
    try {
        entry.reader(target, fields != doc.MemberEnd() && fields->value.IsObject() ? fields->value : emptyFields);
    } catch (const std::exception& e) {
        Log::Error("[DataAsset] " + origin + " could not be read: " + e.what());
        return false;
    }
    return true;
}

}  // namespace engine
