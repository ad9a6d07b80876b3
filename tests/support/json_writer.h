#pragma once
// JSON text for fixtures, written by RapidJSON's Writer, which escapes the
// strings: Json().Object().Key("name").String(name).End().str().
#include <cstdint>
#include <string>
#include <string_view>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testing_support {

class Json {
public:
    Json& Object() {
        writer_.StartObject();
        open_.push_back('}');
        return *this;
    }
    Json& Array() {
        writer_.StartArray();
        open_.push_back(']');
        return *this;
    }
    // Ends the innermost open object or array.
    Json& End() {
        if (open_.back() == '}') writer_.EndObject();
        else
            writer_.EndArray();
        open_.pop_back();
        return *this;
    }
    Json& Key(std::string_view key) {
        writer_.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        return *this;
    }
    Json& String(std::string_view value) {
        writer_.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
        return *this;
    }
    Json& Int(int64_t value) {
        writer_.Int64(value);
        return *this;
    }
    Json& Number(double value) {
        writer_.Double(value);
        return *this;
    }
    Json& Bool(bool value) {
        writer_.Bool(value);
        return *this;
    }
    // A value that is JSON text already (another fixture's object).
    Json& Raw(std::string_view json) {
        writer_.RawValue(json.data(), json.size(), rapidjson::kObjectType);
        return *this;
    }
    // Key and string value in one.
    Json& Field(std::string_view key, std::string_view value) { return Key(key).String(value); }

    // The text; every object and array must be ended.
    std::string str() const { return std::string(buffer_.GetString(), buffer_.GetSize()); }

private:
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_{buffer_};
    std::string open_;
};

}  // namespace testing_support
