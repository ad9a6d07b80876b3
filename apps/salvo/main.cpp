// The salvo command line: argument parsing and wiring only.
#include <cstdio>

#include <CLI/CLI.hpp>

#include "api_command.h"
#include "dev_command.h"
#include "engine/demo/engine_demo.h"
#include "engine/services.h"
#include "new_command.h"
#include "register_floors.h"
#include "run_command.h"
#include "util/command_line.h"
#include "util/time_zone.h"

int main(int argc, char** argv) {
    // The process's state: it goes at the end of main, before the statics it reaches.
    engine::Services services;
    util::PinTimeZone();  // before any thread: libzip converts entry times through mktime
    salvo::RegisterFloors();
    CLI::App app{"Salvo client framework"};
    util::PrepareCommandLine(app, "salvo", SALVO_VERSION);
    // Exactly one subcommand must be given, which the status loop at the end relies on.
    app.require_subcommand(1);

    // Declared outside the callback because the parser writes into it first and the callback,
    // which holds a reference, reads it later in the parse.
    engine::demo::DemoOptions demo;
    auto* demoCmd = app.add_subcommand("engine-demo", "Load a scene description and step it headless");
    demoCmd->add_option("--scene", demo.sceneFile, "scene description file (.scene.json)")->required();
    demoCmd->add_option("--frames", demo.frames, "frames to run")->check(util::AboveZero());
    demoCmd->add_option("--fixed-dt", demo.fixedDt, "seconds per frame")->check(util::AboveZero());
    demoCmd->callback([&] {
        const auto r = engine::demo::RunEngineDemo(demo);
        // Callbacks return nothing, so the exit code 1 leaves the parse inside the exception.
        if (!r.loaded) throw CLI::RuntimeError(1);
        std::printf("frames: %d\ntime: %.3f s\nobjects created: %lld\nobjects destroyed: %lld\nobjects left: %d\n",
                    r.frames, r.time, static_cast<long long>(r.objectsCreated),
                    static_cast<long long>(r.objectsDestroyed), r.liveObjects);
    });

    // The four exit codes are written by callbacks that run inside ParseCommandLine, so they must
    // outlive it.
    int runExit = 0;
    AddRunCommand(app, runExit);
    int apiExit = 0;
    AddApiCommand(app, apiExit);
    int newExit = 0;
    AddNewCommand(app, newExit);
    int devExit = 0;
    AddDevCommand(app, devExit);

    // The empty filter selects all registered subcommands and not just the parsed ones, so this
    // has to follow the Add calls.
    for (CLI::App* sub : app.get_subcommands({})) sub->footer(util::kExitStatusHelp);
    if (auto status = util::ParseCommandLine(app, argc, argv)) return *status;
    // The chosen command has finished by now and the others left their codes at 0, so the first
    // non-zero code is the chosen command's.
    for (int status : {runExit, apiExit, newExit, devExit})
        if (status != 0) return status;
    return 0;
}
