#pragma once

#include "engine/stages/dsp/Biquad.h"

#include <emmintrin.h>

// Four independent second-order sections, one per SSE lane, each with its own coefficients and
// state. Every lane performs exactly the operations of Biquad::processSample in the same order
// (separate multiplies and adds, no fused forms), so each lane's output is bit-identical to a
// scalar Biquad with the same coefficients; what it saves is doing four sections for the cost of one.
class BiquadLanes
{
public:
    // Lane `lane` takes the normalised coefficients of `design` (as Biquad normalises them).
    void setLane (int lane, const Biquad::DesignValues& design) noexcept
    {
        Biquad section;
        section.setCoefficients (design);
        const auto c = section.coefficients();
        alignas (16) float values[5][4];
        store (values);
        for (int i = 0; i < 5; ++i)
            values[i][lane] = c[(size_t) i];
        b0 = _mm_load_ps (values[0]);
        b1 = _mm_load_ps (values[1]);
        b2 = _mm_load_ps (values[2]);
        a1 = _mm_load_ps (values[3]);
        a2 = _mm_load_ps (values[4]);
    }

    // One sample per lane in, one out.
    __m128 process (__m128 x) noexcept
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (b0, x), s1);
        s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, y)), s2);
        s2 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, y));
        return y;
    }

    // As process, but only lane 0 moves on: the other lanes keep their state untouched (their
    // outputs are not meaningful).
    __m128 processFirstLaneOnly (__m128 x) noexcept
    {
        const __m128 oldS1 = s1, oldS2 = s2;
        const __m128 y = process (x);
        s1 = _mm_move_ss (oldS1, s1);
        s2 = _mm_move_ss (oldS2, s2);
        return y;
    }

    // As process, but only lanes 0 and 1 move on; lanes 2 and 3 keep their state untouched.
    __m128 processFirstTwoLanesOnly (__m128 x) noexcept
    {
        const __m128 oldS1 = s1, oldS2 = s2;
        const __m128 y = process (x);
        s1 = _mm_shuffle_ps (s1, oldS1, _MM_SHUFFLE (3, 2, 1, 0));
        s2 = _mm_shuffle_ps (s2, oldS2, _MM_SHUFFLE (3, 2, 1, 0));
        return y;
    }

    // One sample of one or two channels, channel c in lane c (lanes 2 and 3 idle; a second lane
    // left alone when there is one channel).
    void processChannels (const float* input, float* output, int numChannels) noexcept
    {
        alignas (16) float y[4];
        if (numChannels > 1)
        {
            _mm_store_ps (y, process (_mm_setr_ps (input[0], input[1], 0.0f, 0.0f)));
            output[0] = y[0];
            output[1] = y[1];
        }
        else
        {
            _mm_store_ps (y, processFirstLaneOnly (_mm_set1_ps (input[0])));
            output[0] = y[0];
        }
    }

    void reset() noexcept { s1 = s2 = _mm_setzero_ps(); }

private:
    void store (float (&values)[5][4]) const noexcept
    {
        _mm_store_ps (values[0], b0);
        _mm_store_ps (values[1], b1);
        _mm_store_ps (values[2], b2);
        _mm_store_ps (values[3], a1);
        _mm_store_ps (values[4], a2);
    }

    // Unset lanes pass their input through (b0 = 1) and so stay finite.
    __m128 b0 = _mm_set1_ps (1.0f), b1 = _mm_setzero_ps(), b2 = _mm_setzero_ps();
    __m128 a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps();
    __m128 s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps();
};
