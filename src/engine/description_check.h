#pragma once
// Checks of the content files the game reads (scenes, object templates, data
// assets, sprite atlases) without running them: each is parsed as the game
// parses it and its readers run on scratch objects under a json::FieldAudit, so
// the check knows exactly the fields the registered classes read. The content
// builder runs them on every pack (salvo-pack --check runs nothing else).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json_check.h"

namespace engine {

// Whether a path a field names (an asset path: "combat/shot_clip.wav") is in the project.
using PathExists = std::function<bool(const std::string& path)>;

enum class DescriptionKind { Scene, Prefab, DataAsset, SpriteAtlas };

// What is wrong with the text of one file, in the order of the text; empty when
// nothing is. Without pathExists, asset paths are not looked up.
std::vector<json::Finding> CheckDescription(DescriptionKind kind, std::string_view text,
                                            const PathExists& pathExists = {});

// The registered name nearest to `name` (a slip of a letter or two), or empty.
std::string NearestName(std::string_view name, const std::vector<std::string>& names);

}  // namespace engine
