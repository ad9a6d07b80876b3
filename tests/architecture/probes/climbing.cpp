// Compiled with the view of the manifest floor: the game host sits above it, so
// this include must not be found.
#include "boot/game.h"

int FloorProbeClimbing() { return Game::Current() != nullptr ? 1 : 0; }
