#pragma once
// Runs frame tasks for code that has no component of its own (static services),
// on a hidden runner object "COROUTINES" that survives scene loads.
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/task.h"

class CoroutineHelper final {
public:
    class CoreCoroutines : public engine::Component {};

    // Creates the runner when missing (or destroyed) and starts the task on it;
    // the task's first step runs inside the call.
    static engine::Coroutine Run(engine::Task<> task);
    // Stops that task, when a runner exists.
    static void StopCoroutine(const engine::Coroutine& handle);
    // Stops every task of the runner, when one exists.
    static void StopAll();
    // StopAll, then forget the runner (its object stays); the next Run makes a new one.
    static void Destroy();

    // The current runner, or null.
    static CoreCoroutines* runner();

private:
    struct State;
    static engine::Ref<CoreCoroutines>& Runner();
};
