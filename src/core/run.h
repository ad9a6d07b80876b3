#pragma once
// One run of the game: from the host's boot until the next in-process restart.
//
// The root in force holds what the process keeps (the engine, preferences, the
// running configuration, the update's gateway record); a state of a subsystem
// that a new run must start without lives in the run's own root instead, and
// the restart destroys that root's states, newest first, so the next boot
// builds them afresh. What used to be a list of resets kept by hand is the set
// of states reached through Run(). A fresh root in force (a test's set-up)
// brings a fresh run with it.
#include "engine/services.h"

namespace core {

struct RunRoot {
    engine::Services services{engine::Services::Held{}};
};

// The root of the current run (of the root in force).
inline engine::Services& Run() { return engine::Services::Current().Get<RunRoot>().services; }

// Ends the current run: every state of it goes, newest first.
inline void EndRun() { Run().Clear(); }

// The part of a service the process keeps that belongs to one run (a pool or
// cache that may hold the run's script values and assets): the service's entry
// point claims it for the run, and the claim empties the service when the run
// ends. Empty must not reach the service's entry point again.
template <class Service, void (Service::*Empty)()>
struct RunClaim {
    ~RunClaim() {
        if (Service* service = engine::Services::Current().Find<Service>()) (service->*Empty)();
    }
};

// The service S of the root in force, its run part claimed for the current run.
template <class S, void (S::*Empty)()>
S& ClaimedForRun() {
    Run().Get<RunClaim<S, Empty>>();
    return engine::Services::Current().Get<S>();
}

}  // namespace core
