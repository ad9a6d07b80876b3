#pragma once
// Data assets: typed records stored as JSON files with the extension ".asset"
// (see docs/assets.md). A subsystem registers each class once, with a factory
// and a reader of the file's "fields" object, from its floor's Register():
//
//   void RegisterEffectConfig() {  // called by effects::Register()
//       engine::DataAssetRegistry::Register<EffectConfig>(
//           "EffectConfig", [](EffectConfig& c, const rapidjson::Value& fields) {
//               c.duration = engine::json::Float(fields, "duration", c.duration);
//           });
//   }
//
// Readers run on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "engine/asset.h"

namespace engine {

class DataAsset : public Asset {
public:
    static constexpr const char* kAssetTypeName = "DataAsset";
    // The class name the file gave (its registered name).
    const std::string& className() const { return className_; }

protected:
    DataAsset() = default;

private:
    friend class DataAssetRegistry;
    std::string className_;
};

class DataAssetRegistry final {
public:
    using Factory = std::function<std::shared_ptr<DataAsset>()>;
    using FieldReader = std::function<void(DataAsset&, const rapidjson::Value& fields)>;

    // False (one error line) when the class name is taken.
    static bool Register(const std::string& className, Factory factory, FieldReader reader = {});
    template <class T>
    static bool Register(const std::string& className, std::function<void(T&, const rapidjson::Value&)> reader = {}) {
        AssetType::Know<T>();
        FieldReader r;
        if (reader) r = [reader](DataAsset& a, const rapidjson::Value& v) { reader(static_cast<T&>(a), v); };
        return Register(className, [] { return std::static_pointer_cast<DataAsset>(std::make_shared<T>()); }, r);
    }
    static bool Contains(const std::string& className);
    static void Unregister(const std::string& className);
    static std::vector<std::string> ClassNames();
    // A new, unread asset of the class, or null when the name is unknown.
    static std::shared_ptr<DataAsset> Create(const std::string& className);
    // Runs the class's field reader on `asset` (one of its own, from Create).
    static void ReadFields(const std::string& className, DataAsset& asset, const rapidjson::Value& fields);

    // A data asset from the file text {"class": ..., "fields": {...}}, named `name`;
    // null with one error line naming `origin` when the text is malformed or the
    // class is unknown.
    static std::shared_ptr<DataAsset> Read(const std::string& text, const std::string& name, const std::string& origin);
    // Reads the file text again into an asset in use, of the same class, so everything
    // holding it sees the new values (a development reload). Fields the text leaves
    // out keep their values. False, the asset untouched, with one error line naming
    // `origin`, when the text is malformed or names another class.
    static bool ReadInto(DataAsset& target, const std::string& text, const std::string& origin);
};

}  // namespace engine
