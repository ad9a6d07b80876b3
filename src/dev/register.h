#pragma once
// The dev floor's registration, called once per process in floor order
// (docs/architecture.md); calling again does nothing.
namespace dev {

// Adds nothing: the watcher's component is made by the session, not by scene files.
void Register();

}  // namespace dev
