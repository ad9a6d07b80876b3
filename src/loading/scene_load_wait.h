#pragma once
// Waits for a scene load, the same for bundled and built-in scenes.
#include <functional>
#include <memory>

#include "engine/async_operation.h"
#include "engine/task.h"

// Without `progress`: one plain wait. With it: `progress` gets the load's progress
// every frame until the load completes, then 1 (also when it failed, which
// completes below 1).
engine::Task<> WaitForSceneLoad(std::shared_ptr<engine::AsyncOperation> op, std::function<void(float)> progress);
