#pragma once
// Many files in one byte array: an index of names with offsets and lengths.
// A data asset of class "LuaBigFileBufferAsset" (docs/assets.md). Read-only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_asset.h"

class LuaBigFileBufferAsset final : public engine::DataAsset {
public:
    static constexpr const char* kAssetTypeName = "LuaBigFileBufferAsset";

    struct FileSign {
        std::string FileName;
        uint32_t Offset = 0;
        int32_t Length = 0;
    };

    const std::vector<FileSign>& FileSigns() const { return _fileSigns; }
    const std::vector<uint8_t>& BigBytes() const { return _bytes; }
    const std::string& Holder() const { return _holder; }

    // Fills the container; signs reaching outside the bytes are dropped with one error line.
    void Assign(std::string holder, std::vector<FileSign> signs, std::vector<uint8_t> bytes);

private:
    std::string _holder;
    std::vector<FileSign> _fileSigns;
    std::vector<uint8_t> _bytes;
};
