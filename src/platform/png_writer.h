#pragma once
// PNG encoding of engine textures.
#include <string>
#include <vector>

#include "engine/texture.h"

// The PNG bytes of `tex` (top row first, as PNG stores it); empty on failure.
std::vector<unsigned char> EncodePng(const engine::Texture2D& tex);
// Writes the PNG to `path` through a temporary file, replacing what was there.
bool WritePngFile(const engine::Texture2D& tex, const std::string& path);
