#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/stages/dsp/LastResultCache.h"

// Dual-head delay-line pitch shifter of MicroShift. Both channels' lines hold the same mono sum;
// each channel reads it through two heads half a cycle apart whose delays sweep across a 20 ms
// window. A sweeping delay shifts the pitch (shrinking: up, growing: down); the sin^2 weights of
// the two heads always add up to 1 and each head is silent at the moment it jumps back.
class MicroShiftPitchShifter
{
public:
    static constexpr float windowSeconds = 0.02f;

    // Sizes the line to 70 ms (the longest read is 23 ms base + 20 ms window) for the rate; allocates only when the length changes.
    void prepare (double sampleRate);
    void reset() noexcept;

    // Writes the mono sum of the current sample; reads of this sample may follow.
    void write (float monoSample) noexcept;
    // Moves to the next slot once every channel has read the current sample.
    void advance() noexcept;

    // Linear-interpolated read, delaySamples behind the sample written last (0 reads it).
    float readDelayInterpolated (int channel, float delaySamples) const noexcept;

    // One wet sample of the channel detuned by cents around baseDelaySamples; advances the
    // channel's head phase.
    float readPitchShiftedSample (int channel, float baseDelaySamples, float cents) noexcept;

    float phase (int channel) const noexcept { return microShiftPhases[channel]; }
    int lineLength() const noexcept { return microShiftBuffer.getNumSamples(); }

private:
    double sampleRate = 48000.0;
    juce::AudioBuffer<float> microShiftBuffer; // 2 channels, both holding the mono sum
    int microShiftWritePosition = 0;
    float microShiftPhases[2] = { 0.0f, 0.5f };
    LastResultCache ratioCaches[2];
};
