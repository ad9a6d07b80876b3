#pragma once
// The serve floor's registration, called once per process in floor order
// (docs/architecture.md); calling again does nothing.
namespace serve {

// Adds nothing yet: every floor has one, so programs call them all alike.
void Register();

}  // namespace serve
