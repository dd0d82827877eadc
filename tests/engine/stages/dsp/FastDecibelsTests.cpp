/*
 * Checks the fast decibel-to-gain and gain-to-decibel conversions, in their four-lane SSE and
 * one-value forms, against long double references over dense float sweeps. It also pins the
 * framework's conventions at the edges: a -100 dB floor that gives gain 0; silence, negative, tiny
 * and NaN gains reading -100 dB; and exact results at 0 and 20 dB. The sweeps walk positive floats
 * by their bit patterns, which for positive values rise with the value, so a fixed integer step
 * visits evenly spaced representable floats in order.
 */
#include <gtest/gtest.h>

#include "engine/stages/dsp/FastDecibels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// Dense sweep of the range the stages use and beyond: every 1024th float of magnitude 1e-30 to 100
// dB, both signs (about 2 million values), against long double 10^(dB / 20).
TEST (FastDecibels, WorstRelativeErrorIsBelowOneMillionth)
{
    const float lo = 1.0e-30f, hi = 100.0f;
    std::uint32_t from, to;
    std::memcpy (&from, &lo, sizeof from);
    std::memcpy (&to, &hi, sizeof to);

    long double worst = 0.0L;
    float worstAt = 0.0f;
    // Aligned to 16 bytes because _mm_load_ps and _mm_store_ps need aligned addresses.
    alignas (16) float in[4], out[4];
    for (float sign : { 1.0f, -1.0f })
        for (std::uint32_t bits = from; bits <= to; bits += 4 * 1024)
        {
            for (std::uint32_t k = 0; k < 4; ++k)
            {
                // The four lanes of one call lie 1024 floats apart, so an outer step of 4 x 1024
                // covers them without overlap or gaps.
                const std::uint32_t b = bits + k * 1024;
                std::memcpy (&in[k], &b, sizeof b);
                // The second pass negates the same magnitudes to cover attenuation as well as
                // boost.
                in[k] *= sign;
            }
            _mm_store_ps (out, fastdb::decibelsToGain4 (_mm_load_ps (in)));
            for (int k = 0; k < 4; ++k)
            {
                // At or below -100 dB the conversion gives exactly 0, which would count as a
                // relative error of 1; that floor is checked on its own in the next test.
                if (in[k] <= -100.0f)
                    continue;
                // The reference is computed in long double so its own rounding sits far below the
                // tolerance being tested.
                const long double exact = std::pow (10.0L, (long double) in[k] / 20.0L);
                const long double error = std::fabs (((long double) out[k] - exact) / exact);
                if (error > worst)
                {
                    worst = error;
                    worstAt = in[k];
                }
            }
        }
    EXPECT_LT (worst, 1.0e-6L) << "at " << worstAt << " dB";
    EXPECT_LT (worst, 1.5e-7L) << "at " << worstAt << " dB"; // what was measured (9.1e-8): a regression shows
}

TEST (FastDecibels, KeepsTheFrameworksConventionsAndBothFormsAgree)
{
    EXPECT_EQ (fastdb::decibelsToGain (0.0f), 1.0f);
    EXPECT_EQ (fastdb::decibelsToGain (-0.0f), 1.0f);
    EXPECT_EQ (fastdb::decibelsToGain (20.0f), 10.0f);
    EXPECT_EQ (fastdb::decibelsToGain (-100.0f), 0.0f);
    EXPECT_EQ (fastdb::decibelsToGain (-250.0f), 0.0f);
    EXPECT_GT (fastdb::decibelsToGain (-99.99f), 0.0f);
    EXPECT_EQ (fastdb::decibelsToGain (std::numeric_limits<float>::quiet_NaN()), 0.0f);

    for (float dB : { -99.0f, -37.3f, -6.0f, -0.01f, 0.37f, 3.0f, 11.9f, 60.0f })
    {
        alignas (16) float lanes[4];
        // _mm_set_ps lists lanes from highest to lowest, so dB lands in lane 2, among unrelated
        // neighbours; the one-value form must equal that lane bit for bit.
        _mm_store_ps (lanes, fastdb::decibelsToGain4 (_mm_set_ps (1.0f, dB, -3.0f, 7.0f)));
        EXPECT_EQ (fastdb::decibelsToGain (dB), lanes[2]) << dB;
        EXPECT_NEAR (fastdb::decibelsToGain (dB), std::pow (10.0, dB / 20.0), 1.0e-6 * std::pow (10.0, dB / 20.0)) << dB;
    }
}

// Every 16th float gain from 1e-5 to 1e5 (-100 to +100 dB, about 8 million values) against long
// double 20 log10 (gain).
TEST (FastDecibels, GainToDecibelsWorstRelativeErrorIsBelowOneMillionth)
{
    const float lo = 1.0e-5f, hi = 1.0e5f;
    std::uint32_t from, to;
    std::memcpy (&from, &lo, sizeof from);
    std::memcpy (&to, &hi, sizeof to);

    long double worst = 0.0L;
    float worstAt = 0.0f;
    alignas (16) float in[4], out[4];
    for (std::uint32_t bits = from; bits <= to; bits += 4 * 16)
    {
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            const std::uint32_t b = bits + k * 16;
            std::memcpy (&in[k], &b, sizeof b);
        }
        _mm_store_ps (out, fastdb::gainToDecibels4 (_mm_load_ps (in)));
        for (int k = 0; k < 4; ++k)
        {
            // The reference keeps the same -100 dB floor as the conversion.
            const long double exact = std::max (-100.0L, 20.0L * std::log10 ((long double) in[k]));
            // A gain of exactly 1 reads 0 dB, where the relative error would divide by zero.
            if (exact == 0.0L)
                continue;
            const long double error = std::fabs (((long double) out[k] - exact) / exact);
            if (error > worst)
            {
                worst = error;
                worstAt = in[k];
            }
        }
    }
    EXPECT_LT (worst, 1.0e-6L) << "at gain " << worstAt;
    EXPECT_LT (worst, 2.5e-7L) << "at gain " << worstAt; // what was measured (1.79e-7): a regression shows
}

TEST (FastDecibels, GainToDecibelsKeepsTheFrameworksConventions)
{
    EXPECT_EQ (fastdb::gainToDecibels (1.0f), 0.0f);
    EXPECT_EQ (fastdb::gainToDecibels (10.0f), 20.0f);
    EXPECT_EQ (fastdb::gainToDecibels (0.0f), -100.0f);
    EXPECT_EQ (fastdb::gainToDecibels (-0.5f), -100.0f);
    EXPECT_EQ (fastdb::gainToDecibels (1.0e-6f), -100.0f);
    EXPECT_EQ (fastdb::gainToDecibels (1.0e-40f), -100.0f); // subnormal
    EXPECT_EQ (fastdb::gainToDecibels (std::numeric_limits<float>::quiet_NaN()), -100.0f);
    for (float g : { 2.0e-5f, 0.01f, 0.7071f, 0.99999f, 1.00001f, 1.5f, 3.0e4f })
    {
        alignas (16) float lanes[4];
        // Here g sits in lane 3, the highest, so both tests check a different lane position.
        _mm_store_ps (lanes, fastdb::gainToDecibels4 (_mm_set_ps (g, 1.0f, 0.5f, 7.0f)));
        EXPECT_EQ (fastdb::gainToDecibels (g), lanes[3]) << g;
        const double exact = 20.0 * std::log10 ((double) g);
        EXPECT_NEAR (fastdb::gainToDecibels (g), exact, 1.0e-6 * std::abs (exact)) << g;
    }
}
