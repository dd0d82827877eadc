#include <gtest/gtest.h>

#include "engine/stages/density/ColorProfile.h"
#include "engine/stages/dsp/FastTanh.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Every float from lo upward in steps of `stride` representable values, up to hi (both > 0).
std::vector<float> floatsBetween (float lo, float hi, std::uint32_t stride)
{
    std::uint32_t from, to;
    std::memcpy (&from, &lo, sizeof from);
    std::memcpy (&to, &hi, sizeof to);
    std::vector<float> values;
    for (std::uint32_t bits = from; bits <= to; bits += stride)
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        values.push_back (x);
    }
    return values;
}
} // namespace

// Dense sweep over the range the colour curves use (|x| <= 7.5) and beyond, both signs: every 64th
// float from 1e-30 to 10 (about 17 million values, every value near 0.625, where the two methods
// meet, included), compared with long double tanh.
TEST (FastTanh, WorstRelativeErrorIsBelowOneMillionth)
{
    auto values = floatsBetween (1.0e-30f, 10.0f, 64);
    const auto seam = floatsBetween (0.62f, 0.63f, 1);
    values.insert (values.end(), seam.begin(), seam.end());
    while (values.size() % 4 != 0)
        values.push_back (1.0f);

    long double worst = 0.0L;
    float worstAt = 0.0f;
    float out[4];
    for (float sign : { 1.0f, -1.0f })
        for (size_t i = 0; i < values.size(); i += 4)
        {
            const __m128 x = _mm_mul_ps (_mm_loadu_ps (&values[i]), _mm_set1_ps (sign));
            _mm_storeu_ps (out, fasttanh::tanh4 (x));
            for (size_t k = 0; k < 4; ++k)
            {
                const long double exact = std::tanh ((long double) (sign * values[i + k]));
                const long double error = std::fabs (((long double) out[k] - exact) / exact);
                if (error > worst)
                {
                    worst = error;
                    worstAt = sign * values[i + k];
                }
            }
        }
    EXPECT_LT (worst, 1.0e-6L) << "at " << worstAt;
    EXPECT_LT (worst, 2.0e-7L) << "at " << worstAt; // what was measured (1.42e-7): a regression shows
}

TEST (FastTanh, OneValueFormMatchesTheFourValueFormAndKeepsSpecialValues)
{
    const float xs[] = { 0.3f, -0.7f, 0.6249999f, 0.625f, 3.0f, -8.9f, 9.5f, -100.0f };
    for (float x : xs)
    {
        float lanes[4];
        _mm_storeu_ps (lanes, fasttanh::tanh4 (_mm_set_ps (0.1f, 2.0f, x, -5.0f)));
        EXPECT_EQ (fasttanh::tanh (x), lanes[1]) << x;
    }
    EXPECT_EQ (fasttanh::tanh (0.0f), 0.0f);
    EXPECT_TRUE (std::signbit (fasttanh::tanh (-0.0f)));
    EXPECT_EQ (fasttanh::tanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (fasttanh::tanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (fasttanh::tanh (std::numeric_limits<float>::quiet_NaN())));
}

// The colour curves over a run give exactly what the one-sample form gives, for every character.
TEST (FastTanh, CurveOverARunMatchesTheOneSampleCurve)
{
    std::vector<float> in, out;
    for (int i = -4000; i < 4000; ++i)
        in.push_back ((float) i * 0.00137f);
    out.resize (in.size());
    for (const auto& profile : makeColorProfileTable())
    {
        const auto curve = ColorCurve::of (profile);
        applyColorCurveToRun (curve, in.data(), out.data(), (int) in.size());
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ (out[i], applyColorCurve (curve, in[i])) << i;
        EXPECT_EQ (applyColorCurve (curve, 0.0f), 0.0f);
    }
}
