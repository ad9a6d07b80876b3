#pragma once
// The engine floor's registration, called once per process in floor order
// (docs/architecture.md); calling again does nothing.
namespace engine {

// Adds its component, asset and data asset types.
void Register();

}  // namespace engine
