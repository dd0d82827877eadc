#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// One biquad per channel for a stage that processes at most two channels sample by sample.
//
// Coefficients are installed in two ways. `install` runs in prepare and may allocate: it gives
// the channels a new coefficient object (shared by both, or one each). `redesign` runs on the
// audio thread: it writes new values into the objects the filters already hold, so redesigning
// every block never touches the heap and never frees a set on the audio thread.
class BiquadPair
{
public:
    using Values = std::array<float, 6>;

    void install (const Values& values, bool shareBetweenChannels);
    void redesign (const Values& values) noexcept;

    float processSample (int channel, float x) noexcept { return filters[channel].processSample (x); }
    void reset() noexcept;

    const juce::dsp::IIR::Coefficients<float>& coefficients (int channel) const noexcept
    {
        return *filters[channel].coefficients;
    }

    // Second-order designs of the framework, at limitDesignFrequency of the given rate.
    static Values highPass (double sampleRate, double frequency, float q);
    static Values lowPass (double sampleRate, double frequency, float q);
    static Values lowShelf (double sampleRate, double frequency, float q, float gainFactor);
    static Values highShelf (double sampleRate, double frequency, float q, float gainFactor);

private:
    juce::dsp::IIR::Filter<float> filters[2];
};
