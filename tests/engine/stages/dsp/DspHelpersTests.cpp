#include <gtest/gtest.h>

#include "engine/stages/dsp/DspHelpers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The engine's decibel conversions are juce::Decibels at its default -100 dB floor; these pin the
// floor behaviour every level reading in the stages relies on.
TEST (DspHelpers, DecibelsToGainIsExactlyZeroAtOrBelowTheFloor)
{
    struct Case
    {
        float db;
        float gain;
    };
    const Case cases[] = { { -100.0f, 0.0f }, { -140.0f, 0.0f }, { -1000.0f, 0.0f } };
    for (const auto& c : cases)
        EXPECT_EQ (juce::Decibels::decibelsToGain (c.db), c.gain) << c.db;
}

TEST (DspHelpers, DecibelsToGainAboveTheFloorIsTenToTheTwentieth)
{
    struct Case
    {
        float db;
        double gain;
    };
    const Case cases[] = { { -99.9f, 1.0116e-5 }, { -60.0f, 1.0e-3 }, { -6.0206f, 0.5 }, { 0.0f, 1.0 },
                           { 12.0f, 3.98107 } };
    for (const auto& c : cases)
        EXPECT_NEAR (juce::Decibels::decibelsToGain (c.db), c.gain, c.gain * 1.0e-4) << c.db;
}

TEST (DspHelpers, GainToDecibelsIsFlooredAtMinusOneHundred)
{
    struct Case
    {
        float gain;
        float db;
        float tolerance;
    };
    const Case cases[] = {
        { 0.0f, -100.0f, 0.0f },      // silence
        { -0.5f, -100.0f, 0.0f },     // not a gain: counts as silence
        { 1.0e-6f, -100.0f, 0.0f },   // -120 dB, floored
        { 1.0e-5f, -100.0f, 1.0e-4f },
        { 0.5f, -6.0206f, 1.0e-4f },
        { 1.0f, 0.0f, 0.0f },
        { 2.0f, 6.0206f, 1.0e-4f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (juce::Decibels::gainToDecibels (c.gain), c.db, c.tolerance) << c.gain;
}

TEST (DspHelpers, MsToCoefficientIsTheOnePoleTimeConstant)
{
    struct Case
    {
        double rate;
        float ms;
    };
    const Case cases[] = { { 48000.0, 1.0f }, { 48000.0, 2.5f }, { 44100.0, 85.0f }, { 8000.0, 3.0f },
                           { 96000.0, 175.0f }, { 1.0, 2000.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (msToCoefficient (c.rate, c.ms), std::exp (-1.0 / (c.ms * 0.001 * c.rate)), 2.0e-7)
            << c.rate << " Hz, " << c.ms << " ms";

    EXPECT_NEAR (msToCoefficient (48000.0, 1.0f), 0.97938, 1.0e-5);
}

TEST (DspHelpers, OnePoleStepReachesOneMinusOneOverEAfterItsTime)
{
    // A step into the one-pole convention: after the time constant's worth of samples the value
    // has covered 1 - 1/e of the step, whatever the rate.
    for (double rate : { 8000.0, 44100.0, 48000.0 })
    {
        const float ms = 10.0f;
        const float c = msToCoefficient (rate, ms);
        const int samples = juce::roundToInt (rate * ms * 0.001);
        float y = 0.0f;
        for (int i = 0; i < samples; ++i)
            y = onePoleStep (1.0f, y, c);
        EXPECT_NEAR (y, 1.0 - std::exp (-1.0), 1.0e-3) << rate;
    }

    EXPECT_FLOAT_EQ (onePoleStep (1.0f, 0.0f, 0.75f), 0.25f);
    EXPECT_FLOAT_EQ (onePoleStep (0.0f, 8.0f, 0.75f), 6.0f);
}

TEST (DspHelpers, SoftKneeGainReductionOnTheDefinedPoints)
{
    struct Case
    {
        float level, threshold, ratio, knee;
        float reduction;
    };
    const Case cases[] = {
        { -10.0f, -20.0f, 4.0f, 6.0f, 7.5f },     // above the knee: the ratio's straight line
        { -20.0f, -20.0f, 4.0f, 6.0f, 0.5625f },  // at the threshold: middle of the knee
        { -23.0f, -20.0f, 4.0f, 6.0f, 0.0f },     // the knee's lower edge
        { -40.0f, -20.0f, 4.0f, 6.0f, 0.0f },     // far below
        { -17.0f, -20.0f, 4.0f, 6.0f, 2.25f },    // the knee's upper edge: on the line
        { -10.0f, -20.0f, 1.0f, 6.0f, 0.0f },     // ratio 1 never reduces
        { -20.0f, -20.0f, 1.0f, 6.0f, 0.0f },
        { -20.0f, -20.0f, 2.0f, 0.0f, 0.0f },     // hard knee: nothing at the threshold
        { -19.0f, -20.0f, 2.0f, 0.0f, 0.5f },     // hard knee: the line just above it
        { -21.0f, -20.0f, 2.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (softKneeGainReduction (c.level, c.threshold, c.ratio, c.knee), c.reduction, 1.0e-5f)
            << "level " << c.level << " ratio " << c.ratio << " knee " << c.knee;
}

TEST (DspHelpers, SoftKneeCurveIsContinuousWithContinuousSlopeAtBothEdges)
{
    const float threshold = -18.0f, ratio = 3.0f, knee = 8.0f;
    const float slope = 1.0f - 1.0f / ratio;
    const float h = 1.0e-3f;

    for (float edge : { threshold - knee * 0.5f, threshold + knee * 0.5f })
    {
        const float below = softKneeGainReduction (edge - h, threshold, ratio, knee);
        const float at = softKneeGainReduction (edge, threshold, ratio, knee);
        const float above = softKneeGainReduction (edge + h, threshold, ratio, knee);
        EXPECT_NEAR (below, at, 2.0f * h) << edge;
        EXPECT_NEAR (above, at, 2.0f * h) << edge;

        const float expectedSlope = edge < threshold ? 0.0f : slope;
        EXPECT_NEAR ((at - below) / h, expectedSlope, 0.01f) << edge;
        EXPECT_NEAR ((above - at) / h, expectedSlope, 0.01f) << edge;
    }

    // Inside the knee the curve never decreases with level.
    float previous = 0.0f;
    for (float level = threshold - knee; level <= threshold + knee; level += 0.25f)
    {
        const float r = softKneeGainReduction (level, threshold, ratio, knee);
        EXPECT_GE (r, previous) << level;
        previous = r;
    }
}
