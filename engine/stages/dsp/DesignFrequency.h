#pragma once

// A bilinear filter designed at or above half the sample rate is unstable. At low rates (8, 11.025,
// 16 kHz) such designs are made at 0.45 x the rate instead; every design below half the rate is
// used exactly as given.
inline float limitDesignFrequency (double sampleRate, float frequency) noexcept
{
    return static_cast<double> (frequency) >= 0.5 * sampleRate ? static_cast<float> (0.45 * sampleRate)
                                                                : frequency;
}
