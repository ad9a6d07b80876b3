#pragma once
// Gives the animation bridge its effects, sounds, vibration and the battle
// camera's rest position for camera shakes.
void InstallAnimationPresentation();
