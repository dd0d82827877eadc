#pragma once

#include <cmath>

// Small single-precision helpers shared by the stages. The order of the arithmetic is part of
// their definition: the stages' envelopes are compared against reference values sample by sample.

// Decibel conversions use juce::Decibels at its default -100 dB floor throughout the engine.

// Coefficient of a one-pole filter with a time constant of ms milliseconds. Callers pass a rate
// of at least 1 and a time above 0. A one-pole value moves as y = (1 - c) * x + c * y.
inline float msToCoefficient (double sampleRate, float ms) noexcept
{
    const float samples = (ms * 0.001f) * static_cast<float> (sampleRate);
    return std::exp (-1.0f / samples);
}

// One step of the one-pole convention: y moves toward x with coefficient c.
inline float onePoleStep (float x, float y, float c) noexcept
{
    return (1.0f - c) * x + c * y;
}

// Soft-knee gain computer: the gain reduction in dB (to be subtracted from the gain) for a level
// over a threshold, with a ratio and a knee width, all in dB.
inline float softKneeGainReduction (float level, float threshold, float ratio, float knee) noexcept
{
    const float over = level - threshold;
    const float slope = 1.0f - 1.0f / ratio;
    const float half = knee * 0.5f;

    if (over <= -half)
        return 0.0f;

    if (over >= half)
        return slope * over;

    return (half + over) * slope * (half + over) / (knee + knee);
}
