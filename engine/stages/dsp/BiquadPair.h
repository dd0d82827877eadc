#pragma once

#include "engine/stages/dsp/Biquad.h"

#include <array>

// One inline biquad per channel for a stage that processes at most two channels sample by sample.
// Coefficients live in the sections themselves, so `install` (in prepare) and `redesign` (every
// block on the audio thread) are plain stores that never touch the heap.
class BiquadPair
{
public:
    using Values = Biquad::DesignValues;

    // New coefficients for both channels, with the filter states cleared.
    void install (const Values& values);
    // New coefficients for both channels; the filter states carry on.
    void redesign (const Values& values) noexcept;

    float processSample (int channel, float x) noexcept { return filters[channel].processSample (x); }
    void reset() noexcept;

    // Second-order designs of the framework, at limitDesignFrequency of the given rate.
    static Values highPass (double sampleRate, double frequency, float q);
    static Values lowPass (double sampleRate, double frequency, float q);
    static Values lowShelf (double sampleRate, double frequency, float q, float gainFactor);
    static Values highShelf (double sampleRate, double frequency, float q, float gainFactor);

private:
    Biquad filters[2];
};
