#pragma once
// Restarts the whole game inside the running process: clears the framework's
// services, destroys the named root objects that survive scene loads, passes
// through the empty scene "ReLoader", disposes the Lua environment and loads
// "Loader" again, whose new host boots from the start.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/task.h"

class GameReloader : public engine::Component {
public:
    // The object carrying the reloader while a restart runs; null otherwise.
    // The process root holds it: the restart runs on across the end of the run.
    static engine::Ref<engine::GameObject>& goReloader();

    // destroyList: names of root objects to destroy (exact, case-sensitive).
    // A call while a restart runs cleans up and destroys again but starts no
    // second reload.
    static void RestartGame(const std::vector<std::string>& destroyList);

    void Start() override;

private:
    engine::Task<> Reload();
};
