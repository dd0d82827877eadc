#include <gtest/gtest.h>

#include "engine/stages/density/ColorProfile.h"
#include "engine/stages/density/DensityChain.h"
#include "support/DensityStream.h"
#include "support/ToneAnalysis.h"

#include <array>
#include <cmath>
#include <complex>
#include <vector>

// The nine colour characters, checked against an independent model of each: the character's own
// curve evaluated in double precision between the framework's filter designs. What a character
// must sound like is written down here once more, so a wrong drive, bias, curve, filter or trim in
// the stage shows up as a measured difference.

namespace
{
struct Character
{
    const char* name;
    int curve;
    double drive, bias, trim;
    double highPassHz, toneHz, toneDb, toneQ, lowPassHz;
    bool lowShelf;
    bool evenHarmonics; // an off-centre curve adds 2nd and 4th harmonics; a centred one only odd ones
};

const Character characters[] = {
    { "Clean",   0, 0.45, 0.0,   1.0,  15, 1200, 0.0,  0.7,  20000, false, false },
    { "Console", 1, 1.1,  0.04,  0.98, 20, 1400, 1.0,  0.7,  18000, false, true },
    { "Tape 1",  2, 1.2,  0.0,   0.98, 25, 190,  1.0,  0.7,  14000, true,  false },
    { "Tape 2",  2, 1.8,  0.0,   0.95, 30, 180,  1.6,  0.7,  11000, true,  false },
    { "Tube",    1, 1.55, 0.13,  0.95, 20, 850,  1.2,  0.65, 14500, false, true },
    { "BRIT",    3, 1.65, 0.0,   0.96, 25, 2200, 1.4,  0.72, 17000, false, false },
    { "F90",     2, 2.1,  0.0,   0.93, 70, 220,  0.8,  0.7,  8000,  true,  false },
    { "VHS",     1, 1.85, 0.06,  0.91, 65, 3500, -1.2, 0.7,  6500,  false, true },
    { "Harvane", 1, 1.25, 0.035, 0.97, 25, 2600, 1.3,  0.68, 16000, false, true },
};

double referenceCurve (const Character& ch, double u)
{
    const double k = ch.drive;
    switch (ch.curve)
    {
        case 0: return std::tanh (k * u) / k;
        case 1: return (std::tanh (k * u + ch.bias) - std::tanh (ch.bias)) / ((1.0 - std::pow (std::tanh (ch.bias), 2.0)) * k);
        case 2: return std::atan (k * u) / k;
        default:
        {
            const double y = std::tanh (k * u) / k;
            return y - 0.035 * y * y * y;
        }
    }
}

using DesignedFilter = juce::dsp::IIR::Coefficients<float>;

// Steady-state magnitudes of the four filters of a character, as the framework designs them.
struct CharacterFilters
{
    CharacterFilters (const Character& ch, double rate) : sampleRate (rate)
    {
        constexpr float q = 0.70710677f;
        const auto toneGain = (float) std::pow (10.0, ch.toneDb * 0.05);
        highPass = DesignedFilter::makeHighPass (rate, (float) ch.highPassHz, q);
        tone = ch.lowShelf ? DesignedFilter::makeLowShelf (rate, (float) ch.toneHz, (float) ch.toneQ, toneGain)
                           : DesignedFilter::makePeakFilter (rate, (float) ch.toneHz, (float) ch.toneQ, toneGain);
        lowPass = DesignedFilter::makeLowPass (rate, (float) std::min (0.45 * rate, ch.lowPassHz), q);
        dcBlock = DesignedFilter::makeHighPass (rate, 12.0f, q);
    }

    double before (double hz) const { return highPass->getMagnitudeForFrequency (hz, sampleRate) * tone->getMagnitudeForFrequency (hz, sampleRate); }
    double after (double hz) const { return dcBlock->getMagnitudeForFrequency (hz, sampleRate) * lowPass->getMagnitudeForFrequency (hz, sampleRate); }

    double sampleRate;
    DesignedFilter::Ptr highPass, tone, lowPass, dcBlock;
};

constexpr int numHarmonics = 5;

// Harmonic amplitudes 1 ... 5 of a character's shaped output for a steady sine.
std::array<double, numHarmonics + 1> predictedHarmonics (const Character& ch, double amplitude, double f0, double rate)
{
    const CharacterFilters filters (ch, rate);
    const double atCurve = amplitude * filters.before (f0);
    constexpr int points = 8192;
    std::array<double, numHarmonics + 1> result {};
    for (int n = 1; n <= numHarmonics; ++n)
    {
        std::complex<double> sum;
        for (int j = 0; j < points; ++j)
        {
            const double theta = 2.0 * juce::MathConstants<double>::pi * j / points;
            sum += referenceCurve (ch, atCurve * std::sin (theta)) * std::polar (1.0, -n * theta);
        }
        result[(size_t) n] = ch.trim * 2.0 * std::abs (sum) / points * filters.after (n * f0);
    }
    return result;
}

DensitySettings fullColour (int type)
{
    DensitySettings s;
    s.color = 100.0f;
    s.colorType = type;
    s.glue = 0.0f;
    s.densityEnabled = true;
    return s;
}

// Small-signal gain of a character at a frequency, measured through the stage's own shaping call.
double measuredGainDb (DensityChain& chain, int type, double hz, double rate)
{
    chain.resetColorFilters (type);
    const double amplitude = 1.0e-3;
    const int settle = (int) (0.5 * rate), window = (int) rate; // 1 s: every whole-Hz tone fits exactly
    std::vector<float> out ((size_t) window);
    for (int i = 0; i < settle + window; ++i)
    {
        const float x = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
        const float y = chain.shapeColorSample (type, 0, x);
        if (i >= settle)
            out[(size_t) (i - settle)] = y;
    }
    return toneanalysis::toDb (toneanalysis::amplitude (out, 0, window, hz, rate) / amplitude);
}

double expectedGainDb (const Character& ch, double hz, double rate)
{
    const CharacterFilters filters (ch, rate);
    return toneanalysis::toDb (ch.trim * filters.before (hz) * filters.after (hz));
}
} // namespace

TEST (ColourCharacters, TableMatchesTheNineCharacters)
{
    const auto table = makeColorProfileTable();
    ASSERT_EQ (table.size(), std::size (characters));
    for (size_t t = 0; t < table.size(); ++t)
    {
        SCOPED_TRACE (characters[t].name);
        const auto& p = table[t];
        const auto& ch = characters[t];
        EXPECT_EQ (p.curve, ch.curve);
        EXPECT_FLOAT_EQ (p.drive, (float) ch.drive);
        EXPECT_FLOAT_EQ (p.bias, (float) ch.bias);
        EXPECT_FLOAT_EQ (p.trim, (float) ch.trim);
        EXPECT_FLOAT_EQ (p.highPassHz, (float) ch.highPassHz);
        EXPECT_FLOAT_EQ (p.toneHz, (float) ch.toneHz);
        EXPECT_FLOAT_EQ (p.toneDb, (float) ch.toneDb);
        EXPECT_FLOAT_EQ (p.toneQ, (float) ch.toneQ);
        EXPECT_FLOAT_EQ (p.lowPassHz, (float) ch.lowPassHz);
        EXPECT_EQ (p.toneIsLowShelf, ch.lowShelf);
    }

    // A record made without the table is a neutral tanh character.
    const ColorProfile blank;
    EXPECT_EQ (blank.curve, 0);
    EXPECT_FLOAT_EQ (blank.highPassHz, 20.0f);
    EXPECT_FLOAT_EQ (blank.lowPassHz, 19000.0f);
    EXPECT_FALSE (blank.toneIsLowShelf);
}

TEST (ColourCharacters, CurvesClampTheirInputAndFollowTheirOwnShape)
{
    for (size_t t = 0; t < std::size (characters); ++t)
    {
        SCOPED_TRACE (characters[t].name);
        const auto profile = makeColorProfileTable()[t];
        for (double u : { -6.0, -4.0, -1.3, -0.2, 0.0, 0.05, 0.7, 2.5, 4.0, 9.0 })
        {
            const double clamped = std::max (-4.0, std::min (4.0, u));
            EXPECT_NEAR (applyColorCurve (profile, (float) u), referenceCurve (characters[t], clamped), 2.0e-6);
        }
        // Unit slope at zero: quiet material keeps its level whatever the character.
        EXPECT_NEAR (applyColorCurve (profile, 1.0e-4f) / 1.0e-4f, 1.0, 2.0e-3);
    }

    ColorProfile unknown;
    unknown.curve = 7;
    EXPECT_FLOAT_EQ (applyColorCurve (unknown, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ (applyColorCurve (unknown, 12.0f), 4.0f);
}

// The harmonic fingerprint of every character at full colour: a 1 kHz sine at -6 dBFS through the
// stage (96 kHz, the rate of x2 at a 48 kHz host). At full colour the wet part is 1.8 x the shaped
// signal, so each harmonic is 1.8 x the model's. Off-centre curves carry even harmonics; centred
// ones have none beyond the rounding residue of single-precision filters with poles close to
// z = 1 (below -80 dBFS, 40 dB under the weakest real even harmonic, Harvane's at about -38 dBFS).
TEST (ColourCharacters, HarmonicFingerprintPerType)
{
    const double rate = 96000.0, f0 = 1000.0;
    const float amplitude = 0.5f;
    const int window = 9600; // 100 cycles

    std::vector<std::array<double, numHarmonics + 1>> measured;

    for (int type = 0; type < ColorTypes::count; ++type)
    {
        const auto& ch = characters[type];
        SCOPED_TRACE (ch.name);
        DensityStream stream (rate, fullColour (type));
        stream.run (stream.samples (1.0) + window, densitysignals::sine (f0, rate, amplitude));
        const auto& out = stream.output[0];
        const int start = (int) out.size() - window;

        const auto expected = predictedHarmonics (ch, amplitude, f0, rate);
        std::array<double, numHarmonics + 1> h {};
        for (int n = 2; n <= numHarmonics; ++n)
        {
            h[(size_t) n] = toneanalysis::amplitude (out, start, window, n * f0, rate);
            const bool even = n % 2 == 0;
            if (even && ! ch.evenHarmonics)
            {
                EXPECT_LT (h[(size_t) n], 1.0e-4) << "harmonic " << n << " of a centred curve";
            }
            else
            {
                EXPECT_GT (h[(size_t) n], 1.0e-5) << "harmonic " << n << " missing";
                EXPECT_NEAR (toneanalysis::toDb (h[(size_t) n]), toneanalysis::toDb (1.8 * expected[(size_t) n]), 0.2)
                    << "harmonic " << n;
            }
        }
        measured.push_back (h);
    }

    // No two characters share a fingerprint: each differs from every other by more than 1 dB in
    // at least one of the harmonics 2 ... 5.
    for (size_t a = 0; a < measured.size(); ++a)
        for (size_t b = a + 1; b < measured.size(); ++b)
        {
            double largest = 0.0;
            for (int n = 2; n <= numHarmonics; ++n)
                largest = std::max (largest, std::abs (toneanalysis::toDb (measured[a][(size_t) n]) - toneanalysis::toDb (measured[b][(size_t) n])));
            EXPECT_GT (largest, 1.0) << characters[a].name << " vs " << characters[b].name;
        }

    // Clean, with the lowest drive, has the weakest third harmonic; Tube, the most off-centre
    // curve, the strongest second harmonic.
    for (int type = 1; type < ColorTypes::count; ++type)
        EXPECT_GT (measured[(size_t) type][3], measured[0][3]) << characters[type].name;
    for (int type : { ColorTypes::console, ColorTypes::vhs, ColorTypes::harvane })
        EXPECT_GT (measured[ColorTypes::tube][2], measured[(size_t) type][2]) << characters[type].name;
}

// The linear tone of every character (a quiet sine, where every curve is a straight line) over
// the voice band, against the model's filters and trim. The model uses the framework's
// single-precision designs, as the stage does: at 96 and 192 kHz the corners of 12 to 30 Hz sit
// so close to z = 1 that float coefficients shift their response by up to about 0.5 dB at 40 Hz.
TEST (ColourCharacters, ToneFollowsEachCharactersFilters)
{
    const double frequencies[] = { 40, 100, 200, 500, 850, 1000, 2500, 3500, 6000, 10000, 16000 };

    for (double rate : { 96000.0, 192000.0, 32000.0, 16000.0 })
    {
        DensityChain chain;
        chain.prepare (rate, fullColour (0));
        for (int type = 0; type < ColorTypes::count; ++type)
        {
            SCOPED_TRACE (juce::String (characters[type].name) + " at " + juce::String (rate));
            for (double hz : frequencies)
            {
                if (hz >= 0.45 * rate)
                    continue;
                EXPECT_NEAR (measuredGainDb (chain, type, hz, rate), expectedGainDb (characters[type], hz, rate), 0.02) << hz << " Hz";
            }
        }
    }
}

// What the characters are for, in plain terms, measured the same way (96 kHz).
TEST (ColourCharacters, ToneCharacterDiffersByType)
{
    const double rate = 96000.0;
    DensityChain chain;
    chain.prepare (rate, fullColour (0));
    auto gain = [&] (int type, double hz) { return measuredGainDb (chain, type, hz, rate); };

    struct Relation
    {
        int type;
        double hz, referenceHz;
        double minDb, maxDb; // gain at hz minus gain at referenceHz
        const char* what;
    };
    const Relation relations[] = {
        { ColorTypes::clean, 100, 1000, -0.1, 0.1, "Clean is flat in the low end" },
        { ColorTypes::clean, 10000, 1000, -0.3, 0.0, "Clean only starts its 20 kHz roll-off at 10 kHz" },
        { ColorTypes::tape1, 100, 1000, 0.5, 1.2, "Tape 1 lifts the low end" },
        { ColorTypes::tape2, 100, 1000, 1.0, 1.8, "Tape 2 lifts the low end more" },
        { ColorTypes::tube, 850, 200, 0.5, 1.5, "Tube adds body around 850 Hz" },
        { ColorTypes::brit, 2500, 500, 0.6, 1.6, "BRIT pushes the upper mids" },
        { ColorTypes::f90, 40, 1000, -20.0, -6.0, "F90 thins the low end" },
        { ColorTypes::f90, 10000, 1000, -12.0, -3.0, "F90 rolls off the top" },
        { ColorTypes::vhs, 10000, 1000, -15.0, -6.0, "VHS is the darkest" },
        { ColorTypes::vhs, 3500, 1000, -2.0, -0.5, "VHS dips the presence band" },
    };
    for (const auto& r : relations)
    {
        const double difference = gain (r.type, r.hz) - gain (r.type, r.referenceHz);
        EXPECT_GT (difference, r.minDb) << r.what;
        EXPECT_LT (difference, r.maxDb) << r.what;
    }

    // The trims set the level of each character at 1 kHz (with its tone filter's share there).
    EXPECT_NEAR (gain (ColorTypes::clean, 1000), 0.0, 0.05);
    EXPECT_LT (gain (ColorTypes::vhs, 1000), gain (ColorTypes::clean, 1000) - 0.8);
}

// When 0.45 x the stage rate lies below a character's low-pass corner, the corner moves down to
// 0.45 x the rate; corners already below it stay where they are.
TEST (ColourCharacters, FilterCornersFollowLowStageRates)
{
    const double butterworthCornerDb = -3.0103;

    DensityChain at32k;
    at32k.prepare (32000.0, fullColour (0));
    // Clean (20 kHz) is designed at 14.4 kHz; Tape 1 (14 kHz) keeps its own corner.
    EXPECT_NEAR (measuredGainDb (at32k, ColorTypes::clean, 14400.0, 32000.0), butterworthCornerDb, 0.05);
    EXPECT_NEAR (measuredGainDb (at32k, ColorTypes::tape1, 14000.0, 32000.0), butterworthCornerDb + toneanalysis::toDb (0.98), 0.05);

    DensityChain at16k;
    at16k.prepare (16000.0, fullColour (0));
    EXPECT_NEAR (measuredGainDb (at16k, ColorTypes::clean, 7200.0, 16000.0), butterworthCornerDb, 0.05);

    // At a 4 kHz stage rate the tone centres of BRIT (2.2 kHz), Harvane (2.6 kHz) and VHS
    // (3.5 kHz) lie at or above half the rate, where their filters would be unstable: they are
    // designed at 1.8 kHz instead, like every low-pass there. Console's 1.4 kHz stays.
    DensityChain at4k;
    at4k.prepare (4000.0, fullColour (0));
    for (int type : { ColorTypes::console, ColorTypes::brit, ColorTypes::harvane, ColorTypes::vhs })
    {
        auto designed = characters[type];
        if (designed.toneHz >= 2000.0)
            designed.toneHz = 1800.0;
        for (double hz : { 200.0, 700.0, 1000.0, 1500.0, 1800.0 })
            EXPECT_NEAR (measuredGainDb (at4k, type, hz, 4000.0), expectedGainDb (designed, hz, 4000.0), 0.02)
                << characters[type].name << " at " << hz << " Hz";
    }
}
