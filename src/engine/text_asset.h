#pragma once
// The bytes of a text or binary file asset (".txt", ".bytes", ".json", ".lua"...).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/asset.h"

namespace engine {

class TextAsset final : public Asset {
public:
    static constexpr const char* kAssetTypeName = "TextAsset";

    TextAsset(std::string name, std::vector<uint8_t> bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace engine
