#pragma once
// Gives the animation bridge its effects, sounds and vibration.
void InstallAnimationPresentation();
