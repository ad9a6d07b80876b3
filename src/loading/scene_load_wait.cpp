/*
 * Turns a scene load into an awaitable task, polling it once per frame when progress is wanted.
 */
#include "loading/scene_load_wait.h"

engine::Task<> WaitForSceneLoad(std::shared_ptr<engine::AsyncOperation> op, std::function<void(float)> progress) {
    if (!progress) {
        co_await op;
        co_return;
    }
    while (op->progress() < 1 && !op->isDone()) {
        progress(op->progress());
        co_await engine::NextFrame{};
    }
    progress(1);
}
