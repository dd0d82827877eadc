#pragma once

#include <emmintrin.h>

// The shared core of the engine's fast exponentials (tanh, decibels to gain): e^r 2^n, four
// values at once, for a remainder r in about [-0.35, 0.35] that the caller has reduced its
// argument to, and the integer n it took out. e^r comes from a degree-6 polynomial, 2^n goes
// straight into the exponent bits (n must keep the result a normal float). The callers' error
// bounds and tests cover it as a whole.
namespace fastexp
{
inline __m128 expOfRemainderTimesPowerOfTwo (__m128 r, __m128i n) noexcept
{
    __m128 q = _mm_set1_ps (1.9875691500e-4f);
    q = _mm_add_ps (_mm_mul_ps (q, r), _mm_set1_ps (1.3981999507e-3f));
    q = _mm_add_ps (_mm_mul_ps (q, r), _mm_set1_ps (8.3334519073e-3f));
    q = _mm_add_ps (_mm_mul_ps (q, r), _mm_set1_ps (4.1665795894e-2f));
    q = _mm_add_ps (_mm_mul_ps (q, r), _mm_set1_ps (1.6666665459e-1f));
    q = _mm_add_ps (_mm_mul_ps (q, r), _mm_set1_ps (5.0000001201e-1f));
    q = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (q, r), r), r), _mm_set1_ps (1.0f));

    const __m128 scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23));
    return _mm_mul_ps (q, scale);
}
} // namespace fastexp
