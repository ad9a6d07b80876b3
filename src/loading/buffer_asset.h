#pragma once
// The container in which raw bytes are returned to scripts and configuration
// readers: one byte array, which may be null. Stored in bundles as a data asset
// of class "BufferAsset" (docs/assets.md).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/data_asset.h"

namespace engine {
class TextAsset;
}

class BufferAsset final : public engine::DataAsset {
public:
    static constexpr const char* kAssetTypeName = "BufferAsset";
    using Bytes = std::vector<uint8_t>;

    // The buffer; nothing when it is null.
    const std::optional<Bytes>& bytes() const { return _buffer; }
    // The longest buffer init(length) makes: one script or data file, never a
    // runaway count from a script.
    static constexpr int32_t kMaxLength = 256 << 20;
    // A new zeroed buffer of `length` bytes (none, with one error line, for a
    // negative length or one over kMaxLength).
    void init(int32_t length);
    // The text asset's bytes when it exists; otherwise the buffer stays as it is.
    void init(const engine::TextAsset* textAsset);
    void init(std::optional<Bytes> buffer);

private:
    std::optional<Bytes> _buffer;
};
