/*
 * The values index VibrateAndroid's pattern table, so they stay gapless from 0 to 9.
 */
#pragma once
#include <cstdint>

enum class VibrateTypes : int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    Skill = 4,
    LightImpact = 5,
    MediumImpact = 6,
    HeavyImpact = 7,
    RigidImpact = 8,
    SoftImpact = 9,
};
