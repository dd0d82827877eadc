#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// The compressor's lookahead line: the audio leaves exactly L samples after it entered, while the
// detector has already seen it. L is 2 ms at the rate, at least one sample, and is the lookahead
// part of the latency the processor reports.
class LookaheadDelay
{
public:
    static int samplesForRate (double sampleRate) noexcept
    {
        return std::max (1, juce::roundToInt (0.002 * sampleRate));
    }

    // Sizes the line for a delay of delaySamples (2 channels of delaySamples + 1 slots) and clears it.
    void prepare (int delaySamples);
    void reset() noexcept;

    bool isPrepared() const noexcept { return lookaheadBuffer.getNumSamples() > 1; }
    int getDelaySamples() const noexcept { return lookaheadBuffer.getNumSamples() - 1; }

    // Writes one sample per channel and replaces it with the sample that entered L samples earlier.
    void process (float* samples, int numChannels) noexcept
    {
        const int slots = lookaheadBuffer.getNumSamples();
        const int readPosition = lookaheadWritePosition + 1 < slots ? lookaheadWritePosition + 1 : 0;
        for (int c = 0; c < numChannels; ++c)
        {
            auto* line = lookaheadBuffer.getWritePointer (c);
            line[lookaheadWritePosition] = samples[c];
            samples[c] = line[readPosition];
        }
        lookaheadWritePosition = readPosition;
    }

private:
    juce::AudioBuffer<float> lookaheadBuffer;
    int lookaheadWritePosition = 0;
};
