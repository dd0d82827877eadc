#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/TarnwickMeter.h"
#include "support/SnapshotTools.h"

#include <cmath>
#include <limits>

namespace
{
const juce::Colour barBackground { 0xff030713 };
const juce::Colour lampOff { 0xff3a3e42 };
const juce::Colour lampOn { 0xffff4e57 };
const juce::Colour inputColour { 0xff48d6b2 };
const juce::Colour reductionColour { 0xffffb84d };
const juce::Colour correlationRed { 0xffff6a63 };
const juce::Colour correlationTeal { 0xff42d2c8 };

// The input meter as the editor makes and sizes it: bars 415 wide from x = 13, the left bar in
// rows 31 ... 41, the right bar in rows 48 ... 58, the clip lamps centred at (424, 35.5) and
// (424, 52.5).
struct LevelMeter
{
    LevelMeter() { meter.setSize (441, 82); }
    TarnwickMeter meter { "INPUT", TarnwickMeter::level, inputColour };
};

struct ReductionMeter
{
    ReductionMeter() { meter.setSize (441, 82); }
    TarnwickMeter meter { "VOICE GAIN REDUCTION", TarnwickMeter::reduction, reductionColour };
};

juce::Colour levelBarColour() { return inputColour.interpolatedWith (Palette::lightBlue, 0.2f); }
juce::Colour reductionBarColour() { return reductionColour.interpolatedWith (Palette::lightBlue, 0.22f); }

// The x where a level (dB) ends the bar or places the marker.
float levelX (float db) { return 13.0f + 415.0f * juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f); }

juce::Colour levelFillAt (int x, int y)
{
    return snapshot::linearGradientAt (levelBarColour().darker (0.34f), { 13.0f, 31.0f }, levelBarColour(), { 428.0f, 31.0f }, x, y);
}

// Checks the fill of a bar whose middle row is y: filled left of the level's end, empty right of it.
void expectBarEndsAt (const juce::Image& image, float db, int y)
{
    const auto end = levelX (db);
    if (end > 20.0f)
    {
        // Near the right end the clip lamp covers the bar's middle row.
        const int inside = end > 415.0f ? 300 : (int) end - 3;
        EXPECT_TRUE (snapshot::near (image.getPixelAt (inside, y), levelFillAt (inside, y), 4))
            << "fill at " << inside << " got " << snapshot::describe (image.getPixelAt (inside, y));
    }
    if (end < 400.0f)
    {
        const int outside = (int) end + 3;
        EXPECT_EQ (image.getPixelAt (outside, y), barBackground) << "empty at " << outside;
    }
}
} // namespace

TEST (Meter, SilentLevelMeterShowsEmptyBarsMarkersAtTheLeftEndAndDarkLamps)
{
    LevelMeter m;
    EXPECT_EQ (m.meter.getReadoutText(), "-100.0 dBFS");
    m.meter.setLevels (-100.0f, -100.0f);
    const auto image = snapshot::render (m.meter);
    snapshot::saveArtefact (image, "meter_level_silent");

    for (int y : { 36, 53 })
    {
        for (int x : { 30, 100, 220, 400 })
            EXPECT_EQ (image.getPixelAt (x, y), barBackground) << x << "," << y;
        // The marker at the left end covers most of column 13.
        EXPECT_GT (snapshot::difference (image.getPixelAt (13, y), barBackground), 150);
    }
    EXPECT_TRUE (snapshot::near (image.getPixelAt (424, 35), lampOff, 2));
    EXPECT_TRUE (snapshot::near (image.getPixelAt (424, 52), lampOff, 2));
    EXPECT_EQ (m.meter.getReadoutText(), "-100.0 dBFS");
}

// One 0 dBFS peak on the left channel, then silence: the bar falls 1.5 dB a tick and leaves the
// -60 dB scale after 40 ticks; the marker holds 0 for 44 more ticks, drops 0.8 dB for one tick,
// then jumps to the current level; the clip lamp stays lit.
TEST (Meter, SinglePeakThenSilenceFollowsTheBallisticsTickByTick)
{
    LevelMeter m;
    m.meter.setLevels (0.0f, -100.0f);

    for (int tick = 0; tick <= 70; ++tick)
    {
        SCOPED_TRACE (tick);
        if (tick > 0)
            m.meter.setLevels (-100.0f, -100.0f);

        const float expectedLevel = juce::jmax (-100.0f, -1.5f * (float) tick);
        EXPECT_NEAR (m.meter.getDisplayedLevelDb (0), expectedLevel, 1.0e-4f);
        EXPECT_FLOAT_EQ (m.meter.getDisplayedLevelDb (1), -100.0f);

        const float expectedMarker = tick <= 44 ? 0.0f : (tick == 45 ? -0.8f : -100.0f);
        EXPECT_NEAR (m.meter.getPeakMarkerDb (0), expectedMarker, 1.0e-5f);
        EXPECT_TRUE (m.meter.isClipLatched (0));
        EXPECT_FALSE (m.meter.isClipLatched (1));

        if (tick == 0 || tick == 20 || tick == 39 || tick == 40 || (tick >= 44 && tick <= 46))
        {
            const auto image = snapshot::render (m.meter);
            if (tick == 0 || tick == 20 || tick == 45)
                snapshot::saveArtefact (image, "meter_level_peak_tick" + juce::String (tick));

            expectBarEndsAt (image, expectedLevel, 36);
            EXPECT_TRUE (snapshot::near (image.getPixelAt (424, 35), lampOn, 2));
            EXPECT_TRUE (snapshot::near (image.getPixelAt (424, 52), lampOff, 2));

            // At -0.8 dB the marker spans x 421.77 ... 423.17, so it fully covers column 422; the
            // lamp leaves row 40 free.
            const auto markerColumn = image.getPixelAt (422, 40);
            if (tick == 45)
            {
                EXPECT_EQ (markerColumn, levelBarColour().brighter (0.38f)) << snapshot::describe (markerColumn);
            }
            else if (tick >= 40)
            {
                EXPECT_EQ (markerColumn, barBackground) << snapshot::describe (markerColumn);
            }
        }
    }
    EXPECT_EQ (m.meter.getReadoutText(), "-100.0 dBFS");
}

TEST (Meter, PeakHoldRestartsOnEveryNewPeakAndHoldsFortyFiveTicks)
{
    LevelMeter m;
    m.meter.setLevels (-30.0f, -30.0f);
    for (int i = 0; i < 30; ++i)
        m.meter.setLevels (-40.0f, -40.0f);
    EXPECT_FLOAT_EQ (m.meter.getPeakMarkerDb (0), -30.0f);

    // A peak equal to the marker restarts the hold.
    m.meter.setLevels (-30.0f, -45.0f);
    EXPECT_EQ (m.meter.getPeakHoldTicksLeft (0), 45);
    EXPECT_EQ (m.meter.getPeakHoldTicksLeft (1), 14);

    for (int i = 1; i <= 44; ++i)
        m.meter.setLevels (-40.0f, -40.0f);
    EXPECT_FLOAT_EQ (m.meter.getPeakMarkerDb (0), -30.0f);

    // Column 220 lies fully under a marker at -30 dB (x 219.8 ... 221.2); the bar, held at about
    // -40 dB, ends near x 151.
    auto image = snapshot::render (m.meter);
    snapshot::saveArtefact (image, "meter_level_hold");
    EXPECT_EQ (image.getPixelAt (220, 36), levelBarColour().brighter (0.38f));
    EXPECT_EQ (image.getPixelAt (226, 36), barBackground);

    m.meter.setLevels (-40.0f, -40.0f); // 45th tick: drops once
    EXPECT_NEAR (m.meter.getPeakMarkerDb (0), -30.8f, 1.0e-5f);
    m.meter.setLevels (-40.0f, -40.0f); // then follows the signal again with a new hold
    EXPECT_FLOAT_EQ (m.meter.getPeakMarkerDb (0), -40.0f);
    EXPECT_EQ (m.meter.getPeakHoldTicksLeft (0), 45);

    image = snapshot::render (m.meter);
    EXPECT_EQ (image.getPixelAt (220, 36), barBackground);
}

TEST (Meter, DisplayedLevelJumpsUpAndFallsByAFixedStepFloorAtMinus100)
{
    LevelMeter m;
    m.meter.setLevels (-12.0f, -20.0f);
    EXPECT_FLOAT_EQ (m.meter.getDisplayedLevelDb (0), -12.0f);
    EXPECT_FLOAT_EQ (m.meter.getDisplayedLevelDb (1), -20.0f);
    EXPECT_EQ (m.meter.getReadoutText(), "-12.0 dBFS");

    m.meter.setLevels (-50.0f, -6.0f);
    EXPECT_FLOAT_EQ (m.meter.getDisplayedLevelDb (0), -13.5f);
    EXPECT_FLOAT_EQ (m.meter.getDisplayedLevelDb (1), -6.0f);
    EXPECT_EQ (m.meter.getReadoutText(), "-6.0 dBFS");

    auto image = snapshot::render (m.meter);
    expectBarEndsAt (image, -13.5f, 36);
    expectBarEndsAt (image, -6.0f, 53);

    for (int i = 0; i < 100; ++i)
        m.meter.setLevels (-100.0f, -100.0f);
    EXPECT_FLOAT_EQ (m.meter.getDisplayedLevelDb (0), -100.0f);
    EXPECT_FLOAT_EQ (m.meter.getDisplayedLevelDb (1), -100.0f);
}

TEST (Meter, SteadyReadingsHoldTheBarsStill)
{
    // A steady tone must not make the bar flicker by one fall step every other tick, and a slow
    // fall must follow the reading rather than undershoot it.
    LevelMeter level;
    ReductionMeter reduction;
    for (int tick = 0; tick < 10; ++tick)
    {
        level.meter.setLevels (-12.0f, -12.0f - 0.5f * (float) tick);
        reduction.meter.setGainReduction (4.0f - 0.1f * (float) tick, 1.0f);
        EXPECT_FLOAT_EQ (level.meter.getDisplayedLevelDb (0), -12.0f) << tick;
        EXPECT_FLOAT_EQ (level.meter.getDisplayedLevelDb (1), -12.0f - 0.5f * (float) tick) << tick;
        EXPECT_NEAR (reduction.meter.getDisplayedReductionDb(), 4.0f - 0.1f * (float) tick, 1.0e-5f) << tick;
    }
}

TEST (Meter, ClipLampLatchesFromMinusPointZeroOneDbPerChannel)
{
    struct Case
    {
        float db;
        bool lights;
    };
    for (auto c : { Case { -0.01f, true }, Case { -0.011f, false }, Case { 0.0f, true }, Case { 3.0f, true },
                    Case { -0.5f, false }, Case { -100.0f, false } })
    {
        SCOPED_TRACE (c.db);
        LevelMeter m;
        m.meter.setLevels (-100.0f, c.db);
        EXPECT_FALSE (m.meter.isClipLatched (0));
        EXPECT_EQ (m.meter.isClipLatched (1), c.lights);

        for (int i = 0; i < 200; ++i)
            m.meter.setLevels (-100.0f, -100.0f);
        EXPECT_EQ (m.meter.isClipLatched (1), c.lights);

        const auto image = snapshot::render (m.meter);
        EXPECT_TRUE (snapshot::near (image.getPixelAt (424, 52), c.lights ? lampOn : lampOff, 2))
            << snapshot::describe (image.getPixelAt (424, 52));
        EXPECT_TRUE (snapshot::near (image.getPixelAt (424, 35), lampOff, 2));
    }
}

TEST (Meter, EverySetterCallRepaintsEvenWithUnchangedValues)
{
    LevelMeter level;
    auto& levelRepaints = snapshot::RepaintCounter::attach (level.meter);
    for (int i = 0; i < 3; ++i)
        level.meter.setLevels (-100.0f, -100.0f);
    EXPECT_EQ (levelRepaints.count, 3);

    ReductionMeter reduction;
    auto& reductionRepaints = snapshot::RepaintCounter::attach (reduction.meter);
    for (int i = 0; i < 4; ++i)
        reduction.meter.setGainReduction (0.0f, 1.0f);
    EXPECT_EQ (reductionRepaints.count, 4);
}

TEST (Meter, NaNReadingsCountAsNothingAndKeepTheMeterFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LevelMeter level;
    level.meter.setLevels (-6.0f, -6.0f);
    level.meter.setLevels (nan, nan);
    EXPECT_FLOAT_EQ (level.meter.getDisplayedLevelDb (0), -7.5f);
    EXPECT_FLOAT_EQ (level.meter.getPeakMarkerDb (0), -6.0f);

    ReductionMeter reduction;
    reduction.meter.setGainReduction (3.0f, 0.5f);
    reduction.meter.setGainReduction (nan, nan);
    EXPECT_FLOAT_EQ (reduction.meter.getDisplayedReductionDb(), 2.7f);
    EXPECT_TRUE (std::isfinite (reduction.meter.getDisplayedCorrelation()));
}

TEST (Meter, ReductionRisesAtOnceAndFallsPointThreeDbPerTickToZero)
{
    ReductionMeter m;
    EXPECT_EQ (m.meter.getReadoutText(), "0.0 dB");
    m.meter.setGainReduction (6.0f, 1.0f);
    EXPECT_FLOAT_EQ (m.meter.getDisplayedReductionDb(), 6.0f);
    EXPECT_EQ (m.meter.getReadoutText(), "6.0 dB");

    auto image = snapshot::render (m.meter);
    snapshot::saveArtefact (image, "meter_reduction_6db");

    // 6 dB of 15 fills 166 of the 415 units: x 13 ... 179, rows 36 ... 51.
    const auto c = reductionBarColour();
    for (int x : { 40, 120, 170 })
    {
        const auto expected = snapshot::linearGradientAt (c.darker (0.3f), { 13.0f, 36.0f }, c, { 428.0f, 36.0f }, x, 44);
        EXPECT_TRUE (snapshot::near (image.getPixelAt (x, 44), expected, 4)) << x << " " << snapshot::describe (image.getPixelAt (x, 44));
    }
    EXPECT_EQ (image.getPixelAt (190, 44), barBackground);
    // The bar light runs along y = 38 (rows 37 and 38 half each): brighter than the bar below it.
    EXPECT_GT (image.getPixelAt (100, 38).getBrightness(), image.getPixelAt (100, 44).getBrightness() + 0.02f);

    for (int tick = 1; tick <= 25; ++tick)
    {
        m.meter.setGainReduction (0.0f, 1.0f);
        EXPECT_NEAR (m.meter.getDisplayedReductionDb(), juce::jmax (0.0f, 6.0f - 0.3f * (float) tick), 1.0e-4f) << tick;
        EXPECT_GE (m.meter.getDisplayedReductionDb(), 0.0f);
        if (tick == 10)
        {
            EXPECT_EQ (m.meter.getReadoutText(), "3.0 dB");
        }
        if (tick >= 20)
        {
            EXPECT_EQ (m.meter.getReadoutText(), "0.0 dB");
        }
    }
    EXPECT_EQ (m.meter.getDisplayedReductionDb(), 0.0f);

    image = snapshot::render (m.meter);
    EXPECT_EQ (image.getPixelAt (40, 44), barBackground);
}

TEST (Meter, ReductionBarIsFullFromFifteenDb)
{
    for (float r : { 15.0f, 40.0f })
    {
        ReductionMeter m;
        m.meter.setGainReduction (r, 1.0f);
        const auto image = snapshot::render (m.meter);
        const auto c = reductionBarColour();
        const auto expected = snapshot::linearGradientAt (c.darker (0.3f), { 13.0f, 36.0f }, c, { 428.0f, 36.0f }, 420, 44);
        EXPECT_TRUE (snapshot::near (image.getPixelAt (420, 44), expected, 4)) << snapshot::describe (image.getPixelAt (420, 44));
    }
}

TEST (Meter, ReductionGlowAppearsOnlyAboveTheSmallestReduction)
{
    // The glow is a rounded rectangle from x = 11, three units above the bar; without it the same
    // spot shows the plain body. 0.02 dB is 0.0013 of full scale (no glow), 0.06 dB is 0.004.
    ReductionMeter without, with;
    without.meter.setGainReduction (0.02f, 1.0f);
    with.meter.setGainReduction (0.06f, 1.0f);
    ReductionMeter none;
    const auto a = snapshot::render (without.meter);
    const auto b = snapshot::render (with.meter);
    const auto body = snapshot::render (none.meter);

    EXPECT_EQ (a.getPixelAt (14, 34), body.getPixelAt (14, 34));
    const auto glow = body.getPixelAt (14, 34).overlaidWith (reductionBarColour().withAlpha ((juce::uint8) 41));
    EXPECT_TRUE (snapshot::near (b.getPixelAt (14, 34), glow, 3)) << snapshot::describe (b.getPixelAt (14, 34));
}

TEST (Meter, CorrelationDotSmoothsTwentyPercentPerTickAndMirrorsMonoToTheLeft)
{
    ReductionMeter m;
    EXPECT_FLOAT_EQ (m.meter.getDisplayedCorrelation(), 0.0f);

    // The dot's centre: x = 80 + (1 - k) x 140.5, y = 60; red below 0, teal from 0 up.
    const auto dotX = [] (float k) { return 80.0f + (1.0f - k) * 140.5f; };
    const auto expectDot = [&] (float k)
    {
        const auto image = snapshot::render (m.meter);
        const int x = (int) std::floor (dotX (k));
        EXPECT_TRUE (snapshot::near (image.getPixelAt (x, 60), k < 0.0f ? correlationRed : correlationTeal, 2))
            << "k " << k << " at " << x << " got " << snapshot::describe (image.getPixelAt (x, 60));
        return image;
    };

    auto image = expectDot (0.0f);
    snapshot::saveArtefact (image, "meter_reduction_correlation_zero");

    // Inputs beyond -1 ... 1 are clamped before smoothing.
    struct Step
    {
        float input;
        float expected;
    };
    for (auto s : { Step { -5.0f, -0.2f }, Step { -1.0f, -0.36f }, Step { 3.0f, -0.088f } })
    {
        m.meter.setGainReduction (0.0f, s.input);
        EXPECT_NEAR (m.meter.getDisplayedCorrelation(), s.expected, 1.0e-6f);
        expectDot (s.expected);
    }

    for (int i = 0; i < 200; ++i)
        m.meter.setGainReduction (0.0f, 1.0f);
    EXPECT_NEAR (m.meter.getDisplayedCorrelation(), 1.0f, 1.0e-6f);
    expectDot (1.0f);

    // A jump from +1 to -1 covers 20 % of the remaining distance per tick.
    float expected = 1.0f;
    for (int tick = 1; tick <= 6; ++tick)
    {
        m.meter.setGainReduction (0.0f, -1.0f);
        expected += (-1.0f - expected) * 0.2f;
        EXPECT_NEAR (m.meter.getDisplayedCorrelation(), 1.0f - 2.0f * (1.0f - std::pow (0.8f, (float) tick)), 1.0e-5f);
        image = expectDot (expected);
    }
    snapshot::saveArtefact (image, "meter_reduction_correlation_falling");

    // The track between the ends, away from the dot, and the centre mark above the track.
    EXPECT_EQ (image.getPixelAt (120, 60), barBackground);
    const bool markAt220 = image.getPixelAt (220, 56) == Palette::outline;
    const bool markAt221 = image.getPixelAt (221, 56) == Palette::outline;
    EXPECT_TRUE (markAt220 || markAt221);
}
