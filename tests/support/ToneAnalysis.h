#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// Measurements of sinusoidal components in test output.
namespace toneanalysis
{
// Amplitude of one component by a Hann-windowed Goertzel evaluation at an exact frequency (no bin
// rounding). Lines a few window resolutions away leak far below -40 dB.
inline double amplitudeAt (const std::vector<float>& signal, int start, int length, double frequency, double sampleRate)
{
    const double pi = 3.14159265358979323846;
    const double omega = 2.0 * pi * frequency / sampleRate;
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * i / (length - 1));
        const double x = w * signal[(size_t) (start + i)];
        re += x * std::cos (omega * i);
        im -= x * std::sin (omega * i);
        windowSum += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

// Single-bin DFT for tones that complete a whole number of cycles in the window, so a plain
// rectangular window leaks nothing into the other harmonics.
inline std::complex<double> component (const float* data, int length, double frequency, double sampleRate)
{
    const double w = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
    double re = 0.0, im = 0.0;
    for (int i = 0; i < length; ++i)
    {
        re += (double) data[i] * std::cos (w * i);
        im -= (double) data[i] * std::sin (w * i);
    }
    return { 2.0 * re / length, 2.0 * im / length };
}

// Peak amplitude of the component at a frequency (whole cycles in the window).
inline double amplitude (const float* data, int length, double frequency, double sampleRate)
{
    return std::abs (component (data, length, frequency, sampleRate));
}

inline double amplitude (const std::vector<float>& data, int start, int length, double frequency, double sampleRate)
{
    return amplitude (data.data() + start, length, frequency, sampleRate);
}

inline double rms (const std::vector<float>& signal, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) signal[(size_t) i] * signal[(size_t) i];
    return std::sqrt (sum / (length > 0 ? length : 1));
}

inline double toDb (double value) { return 20.0 * std::log10 (std::max (value, 1.0e-15)); }
} // namespace toneanalysis
