#pragma once

#include "engine/stages/voice/VoiceChain.h"

#include <cmath>
#include <vector>

// Drives a VoiceChain directly: settings that make every section transparent, block-wise runs
// over a whole signal, and the amplitude of one tone in a stretch of output.
namespace voicetest
{
inline VoiceSettings transparentSettings()
{
    VoiceSettings s;
    s.compress = 0.0f;
    s.deEsser = 0.0f;
    s.presence = 0.0f;
    s.lowCutMode = 0;
    s.compressEnabled = false;
    s.eqEnabled = false;
    s.broadcastFit = 0.0f;
    return s;
}

// Processes samples [start, start + length) of the signal in place, in blocks.
inline void run (VoiceChain& chain, juce::AudioBuffer<float>& signal, const VoiceSettings& settings, int start = 0,
                 int length = -1, int blockSize = 256)
{
    if (length < 0)
        length = signal.getNumSamples() - start;
    for (int offset = start; offset < start + length; offset += blockSize)
    {
        const int count = std::min (blockSize, start + length - offset);
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), offset, count);
        chain.process (view, settings);
    }
}

inline juce::AudioBuffer<float> sine (double rate, double frequency, float amplitude, int length, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate));
    return b;
}

// A tone at half the sample rate (+a, -a, ...): every high-pass the detectors use passes it at unity,
// so the compressor's detector sees a constant level a.
inline juce::AudioBuffer<float> nyquistTone (float amplitude, int length, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, (i % 2 == 0) ? amplitude : -amplitude);
    return b;
}

// Amplitude of the tone at `frequency` in data[end - window, end), by correlation with a sine and a
// cosine over a whole number of its periods.
inline double toneAmplitude (const float* data, int end, double frequency, double rate, double windowSeconds = 0.25)
{
    const double periods = std::max (1.0, std::floor (windowSeconds * frequency));
    const int length = (int) std::lround (periods * rate / frequency);
    double s = 0.0, c = 0.0;
    for (int i = end - length; i < end; ++i)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * frequency * i / rate;
        s += data[i] * std::sin (phase);
        c += data[i] * std::cos (phase);
    }
    return 2.0 * std::sqrt (s * s + c * c) / length;
}

// Three chains over the same input: one fixed at `from`, one fixed at `to`, and one that switches
// from `from` to `to` at sample `change`. A setting that is crossfaded shows in `switched` as a
// linear blend of the two fixed outputs.
struct SwitchRun
{
    juce::AudioBuffer<float> fixedFrom, fixedTo, switched;
    int lookahead = 0;
};

inline SwitchRun runSwitch (double rate, const VoiceSettings& from, const VoiceSettings& to,
                            const juce::AudioBuffer<float>& input, int change)
{
    SwitchRun r { input, input, input, 0 };
    VoiceChain fixedFrom, fixedTo, switched;
    fixedFrom.prepare (rate, from);
    fixedTo.prepare (rate, to);
    switched.prepare (rate, from);
    run (fixedFrom, r.fixedFrom, from);
    run (fixedTo, r.fixedTo, to);
    run (switched, r.switched, from, 0, change);
    run (switched, r.switched, to, change, input.getNumSamples() - change);
    r.lookahead = switched.getLookaheadSamples();
    return r;
}

inline double dB (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }
} // namespace voicetest
