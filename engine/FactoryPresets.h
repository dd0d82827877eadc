#pragma once

#include <array>

#include "engine/ParameterIds.h"

// One built-in voice program: its name and a plain value for every parameter in layout order
// (choices as their index, switches as 0 or 1). The oversampling quality is not part of it.
struct FactoryPreset
{
    const char* name;
    std::array<float, ParameterIds::count> values;
};

inline constexpr int numFactoryPresets = 7;

extern const std::array<FactoryPreset, numFactoryPresets> factoryPresets;
