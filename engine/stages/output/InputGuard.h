#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The guard at the head of the chain. Float audio has its full scale at 1.0, and no real signal
// comes near a thousand times that (+60 dBFS); a broken source (an upstream plug-in blowing up, a
// wrong sample format) can hand over anything up to infinity or not a number. Behind the guard,
// the largest sample times the largest input gain (+18 dB) and the filters' boosts stays around
// 1e5, and its square in the compressor's mean-square detector around 1e10, far from the float
// range, so no stage can overflow and latch at infinity or NaN.
//
// A broken sample is silenced, not clamped: a one-sample gap is forgotten by every stage within
// milliseconds, while a sample clamped to the bound would still charge the slow envelopes and
// auto level's long-term levels for several seconds. That is also why the bound is not set
// higher: the larger the sample let through, the longer those take to forget it. Up to the bound,
// audio passes untouched.
namespace inputguard
{
inline constexpr float largestMagnitude = 1000.0f; // +60 dBFS

// Whether a sample is taken as audio: finite and within the bound.
inline bool isAudio (float sample) noexcept
{
    return std::abs (sample) <= largestMagnitude; // false for NaN as well
}

// Silences every broken sample of the first numChannels channels, in place.
inline void silenceBrokenSamples (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            if (! isAudio (data[i]))
                data[i] = 0.0f;
    }
}
} // namespace inputguard
