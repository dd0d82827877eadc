#pragma once

#include <emmintrin.h>

// Decibels to gain in single precision, four values at once with SSE2 (the x86_64 baseline), and
// a one-value form with exactly the same operations (so both give the same bits). It follows the
// framework's convention: at or below -100 dB the gain is 0. The compressors turn a reduction into
// a gain for every sample, and the Broadcast Fit bands five at a time; the library's powf cannot
// be vectorised.
//
// Method: 10^(dB / 20) = 2^n e^w, with n the nearest integer to dB / (20 log10 2), the remainder
// r = dB - n 20 log10 2 taken with that constant split in two parts (the first exact in n times
// it) and w = r ln 10 / 20 in [-0.347, 0.347], where a degree-6 polynomial gives e^w; 2^n goes into
// the exponent bits. Valid from -100 dB (the floor) to +700 dB.
//
// Measured worst relative error against long double 10^(dB / 20), over every float dB in
// [-100, 100]: 1.19e-7 (1 ulp); the test FastDecibels.WorstRelativeErrorIsBelowOneMillionth asserts
// < 1e-6 over a dense sweep. 0 dB gives exactly 1.
namespace fastdb
{
inline __m128 floor4 (__m128 x) noexcept
{
    const __m128 truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (x));
    return _mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, x), _mm_set1_ps (1.0f)));
}

inline __m128 decibelsToGain4 (__m128 dB) noexcept
{
    const __m128 fn = floor4 (_mm_add_ps (_mm_mul_ps (dB, _mm_set1_ps (0.166096404744368f)), _mm_set1_ps (0.5f)));
    __m128 r = _mm_sub_ps (dB, _mm_mul_ps (fn, _mm_set1_ps (6.02099609375f)));
    r = _mm_sub_ps (r, _mm_mul_ps (fn, _mm_set1_ps (-3.9618047040e-4f)));
    const __m128 w = _mm_mul_ps (r, _mm_set1_ps (0.115129254649702f));

    __m128 q = _mm_set1_ps (1.9875691500e-4f);
    q = _mm_add_ps (_mm_mul_ps (q, w), _mm_set1_ps (1.3981999507e-3f));
    q = _mm_add_ps (_mm_mul_ps (q, w), _mm_set1_ps (8.3334519073e-3f));
    q = _mm_add_ps (_mm_mul_ps (q, w), _mm_set1_ps (4.1665795894e-2f));
    q = _mm_add_ps (_mm_mul_ps (q, w), _mm_set1_ps (1.6666665459e-1f));
    q = _mm_add_ps (_mm_mul_ps (q, w), _mm_set1_ps (5.0000001201e-1f));
    q = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (q, w), w), w), _mm_set1_ps (1.0f));

    const __m128i n = _mm_cvttps_epi32 (fn);
    const __m128 scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23));
    const __m128 gain = _mm_mul_ps (q, scale);
    return _mm_and_ps (gain, _mm_cmpgt_ps (dB, _mm_set1_ps (-100.0f)));
}

inline float decibelsToGain (float dB) noexcept
{
    return _mm_cvtss_f32 (decibelsToGain4 (_mm_set_ss (dB)));
}
} // namespace fastdb
