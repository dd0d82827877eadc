#pragma once

#include "engine/stages/density/DensityChain.h"

#include <functional>
#include <vector>

// Streams a generated signal through a DensityChain block by block and records what comes out,
// so a test can compare runs sample by sample or measure tones in the result.
struct DensityStream
{
    using Generator = std::function<float (int channel, long long sampleIndex)>;

    DensityStream (double rate, const DensitySettings& initial, int channelCount = 2, int block = 1024)
        : sampleRate (rate), settings (initial), channels (channelCount), blockSize (block)
    {
        chain.prepare (rate, initial);
        output.resize ((size_t) channels);
        input.resize ((size_t) channels);
    }

    // Runs numSamples more samples with the current settings; settings are read once per block.
    void run (long long numSamples, const Generator& signal)
    {
        juce::AudioBuffer<float> buffer (channels, blockSize);
        while (numSamples > 0)
        {
            const int n = (int) std::min<long long> (numSamples, blockSize);
            buffer.setSize (channels, n, false, false, true);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const float x = signal (c, position + i);
                    buffer.setSample (c, i, x);
                    input[(size_t) c].push_back (x);
                }
            chain.process (buffer, settings);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    output[(size_t) c].push_back (buffer.getSample (c, i));
            position += n;
            numSamples -= n;
            afterBlock();
        }
    }

    int samples (double seconds) const { return (int) std::lround (seconds * sampleRate); }

    // Called after every block, e.g. to trace the chain's state.
    std::function<void()> afterBlock = [] {};

    DensityChain chain;
    double sampleRate;
    DensitySettings settings;
    int channels;
    int blockSize;
    long long position = 0;
    std::vector<std::vector<float>> input, output;
};

namespace densitysignals
{
inline DensityStream::Generator sine (double frequency, double sampleRate, float amplitude, long long offset = 0)
{
    return [=] (int, long long i)
    {
        return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) (i + offset) / sampleRate);
    };
}

// A square wave whose magnitude is exactly the amplitude at every sample: a peak detector reads it
// without ripple, so compressor readings on it follow the static law directly.
inline DensityStream::Generator square (int halfPeriodSamples, float amplitude)
{
    return [=] (int, long long i) { return ((i / halfPeriodSamples) % 2 == 0) ? amplitude : -amplitude; };
}

inline DensityStream::Generator silence()
{
    return [] (int, long long) { return 0.0f; };
}
} // namespace densitysignals
