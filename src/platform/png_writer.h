#pragma once
// PNG and JPEG encoding of engine textures.
#include <string>
#include <vector>

#include "engine/texture.h"

// The PNG bytes of `tex` (top row first, as PNG stores it); empty on failure.
std::vector<unsigned char> EncodePng(const engine::Texture2D& tex);
// Writes the PNG to `path` through a temporary file, replacing what was there.
bool WritePngFile(const engine::Texture2D& tex, const std::string& path);

// The engine's default JPEG quality.
constexpr int kDefaultJpgQuality = 75;
std::vector<unsigned char> EncodeJpg(const engine::Texture2D& tex, int quality = kDefaultJpgQuality);
bool WriteJpgFile(const engine::Texture2D& tex, const std::string& path, int quality = kDefaultJpgQuality);
