#pragma once

#include <cmath>
#include <complex>
#include <vector>

// Single-bin DFT measurements for tones that complete a whole number of cycles in the window, so a
// plain rectangular window leaks nothing into the other harmonics.
namespace toneanalysis
{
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

// Peak amplitude of the component at a frequency.
inline double amplitude (const float* data, int length, double frequency, double sampleRate)
{
    return std::abs (component (data, length, frequency, sampleRate));
}

inline double amplitude (const std::vector<float>& data, int start, int length, double frequency, double sampleRate)
{
    return amplitude (data.data() + start, length, frequency, sampleRate);
}

inline double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-15)); }
} // namespace toneanalysis
