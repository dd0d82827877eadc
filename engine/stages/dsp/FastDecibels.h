#pragma once

#include "engine/stages/dsp/FastExp.h"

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
    const __m128 gain = fastexp::expOfRemainderTimesPowerOfTwo (w, _mm_cvttps_epi32 (fn));
    return _mm_and_ps (gain, _mm_cmpgt_ps (dB, _mm_set1_ps (-100.0f)));
}

inline float decibelsToGain (float dB) noexcept
{
    return _mm_cvtss_f32 (decibelsToGain4 (_mm_set_ss (dB)));
}

// Gain to decibels, 20 log10 (gain), by the framework's convention: never below -100 dB, and -100
// dB for a gain of 0 or less (or not a number). Same two forms as above.
//
// Method: gain = 2^e m with m in [sqrt 0.5, sqrt 2); ln m from a degree-9 polynomial in m - 1
// (accurate relative to ln m close to 1, where the level is close to 0 dB), e ln 2 added with
// ln 2 split in two parts, then times 20 / ln 10. Gains under 1e-30 (-600 dB) are taken as -100 dB
// without computing, which also keeps subnormal gains away from the exponent extraction.
//
// Measured worst relative error against long double 20 log10 (gain), over every float gain in
// [1e-5, 1e5] (-100 dB to +100 dB): 1.79e-7 (at 2.756); the test
// FastDecibels.GainToDecibelsWorstRelativeErrorIsBelowOneMillionth asserts < 1e-6 over a dense
// sweep. A gain of 1 gives exactly 0 dB.
inline __m128 gainToDecibels4 (__m128 gain) noexcept
{
    const __m128i bits = _mm_castps_si128 (gain);
    // Exponent e with the mantissa as m in [0.5, 1), then moved to [sqrt 0.5, sqrt 2).
    __m128i e = _mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (126));
    __m128 m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), _mm_set1_epi32 (0x3f000000)));
    const __m128 belowRootHalf = _mm_cmplt_ps (m, _mm_set1_ps (0.707106781186547524f));
    e = _mm_add_epi32 (e, _mm_castps_si128 (belowRootHalf)); // -1 where m is below sqrt 0.5
    const __m128 x = _mm_sub_ps (_mm_add_ps (m, _mm_and_ps (belowRootHalf, m)), _mm_set1_ps (1.0f));
    const __m128 fe = _mm_cvtepi32_ps (e);

    const __m128 z = _mm_mul_ps (x, x);
    __m128 y = _mm_set1_ps (7.0376836292e-2f);
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (-1.1514610310e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (1.1676998740e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (-1.2420140846e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (1.4249322787e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (-1.6668057665e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (2.0000714765e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (-2.4999993993e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (3.3333331174e-1f));
    y = _mm_mul_ps (_mm_mul_ps (y, x), z);
    y = _mm_add_ps (y, _mm_mul_ps (fe, _mm_set1_ps (-2.12194440e-4f)));
    y = _mm_sub_ps (y, _mm_mul_ps (z, _mm_set1_ps (0.5f)));
    __m128 ln = _mm_add_ps (x, y);
    ln = _mm_add_ps (ln, _mm_mul_ps (fe, _mm_set1_ps (0.693359375f)));

    const __m128 floorDb = _mm_set1_ps (-100.0f);
    const __m128 dB = _mm_max_ps (_mm_mul_ps (ln, _mm_set1_ps (8.68588963806503655f)), floorDb);
    const __m128 computable = _mm_cmpge_ps (gain, _mm_set1_ps (1.0e-30f));
    return _mm_or_ps (_mm_and_ps (computable, dB), _mm_andnot_ps (computable, floorDb));
}

inline float gainToDecibels (float gain) noexcept
{
    return _mm_cvtss_f32 (gainToDecibels4 (_mm_set_ss (gain)));
}
} // namespace fastdb
