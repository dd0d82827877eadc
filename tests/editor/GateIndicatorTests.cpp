/*
 * Checks the gate indicator's stored reduction, lit state, rendered lamp and halo pixels, and when
 * it repaints. Each case builds a fresh 66 x 16 indicator and calls setReduction. It then compares
 * getReductionDb and isLit, renders a snapshot and samples fixed pixels. The second test attaches
 * a repaint counter and steps through values that do and do not change the stored value, so the
 * count shows which calls cause a repaint.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/TarnwickGateIndicator.h"
#include "support/SnapshotTools.h"

#include <cmath>
#include <limits>

namespace
{
// The gate indicator at the editor's size: lamp (3, 4, 8, 8) centred at (7, 8) inside a halo of
// radius 8; the label "GATE" starts at x = 16.
struct Indicator
{
    Indicator() { gate.setSize (66, 16); }
    TarnwickGateIndicator gate;
};
} // namespace

TEST (GateIndicator, LampLightsAboveAQuarterDbWithAHaloGrowingToTwelveDb)
{
    struct Case
    {
        float input;
        // What getReductionDb should return: negative and NaN inputs store 0, and inputs above 24
        // store 24.
        float stored;
        bool lit;
        // Expected alpha byte at (7, 1); e.g. 6 dB gives 0.14 + 0.24 x 6 / 12 = 0.26, times 255 =
        // 66, and 0.26 dB gives 0.1452 x 255 = 37.
        int haloAlpha;
    };
    // Halo alpha 0.14 + 0.24 x clamp (r / 12, 0, 1) as a byte.
    const Case cases[] = {
        { 0.0f, 0.0f, false, 0 },      { 0.25f, 0.25f, false, 0 }, { 0.26f, 0.26f, true, 37 },
        { 6.0f, 6.0f, true, 66 },      { 12.0f, 12.0f, true, 97 }, { 18.0f, 18.0f, true, 97 },
        { 30.0f, 24.0f, true, 97 },    { -3.0f, 0.0f, false, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        Indicator i;
        i.gate.setReduction (c.input);
        EXPECT_FLOAT_EQ (i.gate.getReductionDb(), c.stored);
        EXPECT_EQ (i.gate.isLit(), c.lit);

        const auto image = snapshot::render (i.gate);
        // Only these three cases are saved as artefacts.
        if (c.input == 0.26f || c.input == 12.0f || c.input == 0.0f)
            snapshot::saveArtefact (image, "gate_indicator_" + juce::String (c.input, 2));

        // (7, 1) lies in the halo but outside the lamp well.
        const auto halo = image.getPixelAt (7, 1);
        // A tolerance of 1 absorbs rounding of the alpha byte.
        EXPECT_NEAR (halo.getAlpha(), c.haloAlpha, 1);
        if (c.lit)
        {
            // Forcing alpha to 255 compares only the halo's colour with amber, within 10 per
            // channel.
            EXPECT_TRUE (snapshot::near (halo.withAlpha ((juce::uint8) 255), Palette::amber, 10)) << snapshot::describe (halo);

            // The gradient runs from brightened amber at the lamp's top left (3, 4) to darkened
            // amber at its bottom right (11, 12), sampled at the lamp centre (7, 8).
            const auto expectedLamp = snapshot::linearGradientAt (Palette::amber.brighter (0.45f), { 3.0f, 4.0f },
                                                                  Palette::amber.darker (0.35f), { 11.0f, 12.0f }, 7, 8);
            EXPECT_TRUE (snapshot::near (image.getPixelAt (7, 8), expectedLamp, 4)) << snapshot::describe (image.getPixelAt (7, 8));
        }
        else
        {
            // An unlit lamp centre shows exactly this opaque dark well colour.
            EXPECT_EQ (image.getPixelAt (7, 8), juce::Colour (0xff121516));
        }

        // Nothing of the lamp or the halo reaches the label's side.
        EXPECT_EQ (image.getPixelAt (15, 1).getAlpha(), 0);
    }
}

TEST (GateIndicator, RepaintsOnlyWhenTheStoredValueMoves)
{
    Indicator i;
    auto& repaints = snapshot::RepaintCounter::attach (i.gate);

    i.gate.setReduction (0.0f);
    EXPECT_EQ (repaints.count, 0);
    i.gate.setReduction (-2.0f); // clamps to the stored 0
    EXPECT_EQ (repaints.count, 0);
    i.gate.setReduction (6.0f);
    EXPECT_EQ (repaints.count, 1);
    // A value one float step above 6 leaves the count at 1, so a change this small is not treated
    // as a move.
    i.gate.setReduction (std::nextafter (6.0f, 7.0f));
    EXPECT_EQ (repaints.count, 1);
    i.gate.setReduction (30.0f);
    // 30 is stored as 24, which repaints once, so the following 24 changes nothing and the count
    // is 2.
    i.gate.setReduction (24.0f);
    EXPECT_EQ (repaints.count, 2);
    i.gate.setReduction (0.5f);
    EXPECT_EQ (repaints.count, 3);
}
