/*
 * Fills test blocks with sine or uniform noise and measures them by per-channel RMS, decibel
 * conversion and a check for non-finite samples. The caller carries the sine position and the
 * random generator across blocks, so a streamed signal stays continuous.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>

// Defined test signals, generated block by block so a test can stream them through a processor.
namespace testsignals
{
// Phase comes from the absolute sample index startSample + i, so a block of 256 that starts at 256
// continues the previous block exactly.
inline void fillSine (juce::AudioBuffer<float>& buffer, double sampleRate, double frequency, float amplitude,
                      long long startSample)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency
                                                                     * (double) (startSample + i) / sampleRate));
}

inline void fillNoise (juce::AudioBuffer<float>& buffer, float amplitude, std::mt19937& rng)
{
    // Only the generator's state persists between calls, so a fixed seed reproduces the whole
    // stream.
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, dist (rng));
}

inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int length = -1)
{
    if (length < 0)
        length = buffer.getNumSamples() - start;
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    // An empty range divides by one and returns 0 rather than NaN.
    return std::sqrt (sum / std::max (1, length));
}

// The floor turns zero gain into -240 dB instead of negative infinity.
inline double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace testsignals
