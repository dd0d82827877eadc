/*
 * Builds a deterministic stereo test voice sample by sample. A phase accumulator fires one unit
 * pulse per pitch period, and two two-pole resonators turn each pulse into two formants. A
 * syllable envelope gates the voiced part, and seeded Gaussian noise adds periodic hiss. Every
 * channel gets the same clipped sample.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>

// A speech-like test voice: a 120 Hz glottal pulse train through two moving formants, syllables
// of about 180 ms with short pauses, and bursts of hiss for sibilants. Deterministic.
inline juce::AudioBuffer<float> makeSpeechLikeSignal (double sampleRate, double seconds, int channels = 2)
{
    // The length is truncated toward zero: 48000 Hz for 4 s gives 192000 samples.
    const int length = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> signal (channels, length);
    // The fixed seed makes every call with the same arguments return identical hiss.
    std::mt19937 rng (7);
    std::normal_distribution<float> noise (0.0f, 1.0f);

    double phase = 0.0;
    float f1State[2] = {}, f2State[2] = {};
    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        // The pitch sways by ±8 % at 0.7 Hz, between 110.4 and 129.6 Hz.
        const double pitch = 120.0 * (1.0 + 0.08 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.7 * t));
        phase += pitch / sampleRate;
        float pulse = 0.0f;
        // At 120 Hz and 48 kHz the phase passes 1 every 400 samples, so one pulse per period.
        if (phase >= 1.0)
        {
            phase -= 1.0;
            pulse = 1.0f;
        }
        // Two damped resonators for the formants.
        auto resonate = [&] (float* state, double freq, double bw, float x)
        {
            // The pole radius comes from the bandwidth: 80 Hz at 48 kHz gives about 0.9948, a slow
            // decay.
            const double r = std::exp (-juce::MathConstants<double>::pi * bw / sampleRate);
            const double c = 2.0 * r * std::cos (2.0 * juce::MathConstants<double>::pi * freq / sampleRate);
            const float y = x + (float) c * state[0] - (float) (r * r) * state[1];
            state[1] = state[0];
            state[0] = y;
            return y;
        };
        const double vowel = 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1.3 * t);
        const float voiced = 0.02f * resonate (f1State, 500.0 + 300.0 * vowel, 80.0, pulse)
                           + 0.01f * resonate (f2State, 1500.0 + 700.0 * vowel, 120.0, pulse);
        // Each 0.24 s cycle is a 0.18 s half-sine swell, then 0.06 s of silence.
        const double syllable = std::fmod (t, 0.24);
        const float envelope = syllable < 0.18 ? (float) std::sin (juce::MathConstants<double>::pi * syllable / 0.18) : 0.0f;
        // Hiss plays in the last 0.15 s of every 1.7 s.
        const bool sibilant = std::fmod (t, 1.7) > 1.55;
        const float hiss = sibilant ? 0.05f * noise (rng) : 0.0f;
        const float sample = juce::jlimit (-0.9f, 0.9f, envelope * voiced + hiss);
        for (int c = 0; c < channels; ++c)
            signal.setSample (c, i, sample);
    }
    return signal;
}
