#pragma once

#include "engine/stages/dsp/FastExp.h"

#include <emmintrin.h>

// tanh in single precision, four values at once with SSE2 (the x86_64 baseline, so the bundle
// runs on any machine), and a one-value form that performs exactly the same operations, so a
// value comes out bit for bit the same whichever form computed it. The colour curves call it
// once per sample at the oversampled rate; the library's tanhf cannot be vectorised.
//
// Method: |x| < 0.625: odd polynomial x + x^3 P(x^2); above: 1 - 2 / (e^(2|x|) + 1) with e^y
// from y = n ln 2 + r (ln 2 split in two parts) and a degree-6 polynomial in r, scaled by 2^n
// through the exponent bits. |x| is limited to 10, beyond which tanh rounds to 1 in single precision.
//
// Measured worst relative error against long double tanh, over every float in [1e-30, 10] (odd, so
// the negative half is the same; the curves use |x| <= 7.5): 1.42e-7 at x = 0.6283, about 1 ulp
// (the library's tanhf: 1.6e-7). The test FastTanh.WorstRelativeErrorIsBelowOneMillionth asserts
// < 1e-6 over a dense sweep. Not a number comes back as not a number from the one-value form.
namespace fasttanh
{
inline __m128 tanh4 (__m128 x) noexcept
{
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 sign = _mm_and_ps (x, signBit);
    const __m128 ax = _mm_min_ps (_mm_andnot_ps (signBit, x), _mm_set1_ps (10.0f));

    // Small arguments.
    const __m128 z = _mm_mul_ps (ax, ax);
    __m128 p = _mm_set1_ps (-5.70498872745e-3f);
    p = _mm_add_ps (_mm_mul_ps (p, z), _mm_set1_ps (2.06390887954e-2f));
    p = _mm_add_ps (_mm_mul_ps (p, z), _mm_set1_ps (-5.37397155531e-2f));
    p = _mm_add_ps (_mm_mul_ps (p, z), _mm_set1_ps (1.33314422036e-1f));
    p = _mm_add_ps (_mm_mul_ps (p, z), _mm_set1_ps (-3.33332819422e-1f));
    const __m128 small = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (p, z), ax), ax);

    // Large arguments: e^y with y = 2 |x| in [1.25, 18].
    const __m128 y = _mm_add_ps (ax, ax);
    const __m128i n = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (y, _mm_set1_ps (1.44269504088896341f)), _mm_set1_ps (0.5f)));
    const __m128 fn = _mm_cvtepi32_ps (n);
    __m128 r = _mm_sub_ps (y, _mm_mul_ps (fn, _mm_set1_ps (0.693359375f)));
    r = _mm_sub_ps (r, _mm_mul_ps (fn, _mm_set1_ps (-2.12194440e-4f)));
    const __m128 e = fastexp::expOfRemainderTimesPowerOfTwo (r, n);
    const __m128 large = _mm_sub_ps (_mm_set1_ps (1.0f), _mm_div_ps (_mm_set1_ps (2.0f), _mm_add_ps (e, _mm_set1_ps (1.0f))));

    const __m128 useSmall = _mm_cmplt_ps (ax, _mm_set1_ps (0.625f));
    const __m128 magnitude = _mm_or_ps (_mm_and_ps (useSmall, small), _mm_andnot_ps (useSmall, large));
    return _mm_or_ps (magnitude, sign);
}

inline float tanh (float x) noexcept
{
    if (x != x)
        return x;
    return _mm_cvtss_f32 (tanh4 (_mm_set_ss (x)));
}
} // namespace fasttanh
