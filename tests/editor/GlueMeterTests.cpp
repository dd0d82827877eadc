/*
 * Tests the four-segment glue meter's lit count, readout text, segment pixels, colours and
 * repaints. Helpers compute each segment's x and its colour from its index. litBodyAt rebuilds the
 * expected body gradient so rendered pixels can be compared with it. Each case sets a reduction on
 * a fresh 200 x 34 meter, checks the count and the text, then samples a body pixel and a pixel
 * above it in every segment.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/TarnwickGlueMeter.h"
#include "support/SnapshotTools.h"

namespace
{
// The glue meter at the editor's size: four segments 43.25 wide at x = 6, 54.25, 102.5 and
// 150.75, with bodies in rows 19 ... 27.
constexpr float segmentWidth = 43.25f;
// Segments sit 5 units apart; e.g. k = 2 gives 6 + 2 x 48.25 = 102.5.
float segmentX (int k) { return 6.0f + (float) k * (segmentWidth + 5.0f); }

// k = 0 is pure amber and k = 3 pure 0xffff5147, with the two middle segments one and two thirds
// of the way between.
juce::Colour segmentColour (int k) { return Palette::amber.interpolatedWith (juce::Colour (0xffff5147), (float) k / 3.0f); }

juce::Colour litBodyAt (int k, int x, int y)
{
    const auto c = segmentColour (k);
    // The gradient runs from the brightened colour at the segment's top left (x, 19) to the
    // darkened colour at its bottom right (x + 43.25, 27), sampled at (x, y).
    return snapshot::linearGradientAt (c.brighter (0.42f), { segmentX (k), 19.0f }, c.darker (0.18f),
                                       { segmentX (k) + segmentWidth, 27.0f }, x, y);
}

struct Glue
{
    Glue() { meter.setSize (200, 34); }
    TarnwickGlueMeter meter;
};
} // namespace

TEST (GlueMeter, SegmentsLightFromAQuarterDbThenAboveOneTwoAndThreeDb)
{
    struct Case
    {
        float input;
        int lit;
        const char* readout;
    };
    // Each threshold must be passed before its segment lights: 1.0 lights one segment and 1.01
    // two. Readouts clamp like the stored value, so 20 reads 12.0 dB and -1 reads 0.0 dB.
    const Case cases[] = {
        { 0.0f, 0, "0.0 dB" },  { 0.2f, 0, "0.2 dB" },  { 0.25f, 1, nullptr }, { 1.0f, 1, "1.0 dB" },
        { 1.01f, 2, "1.0 dB" }, { 2.0f, 2, "2.0 dB" },  { 2.5f, 3, "2.5 dB" },  { 3.0f, 3, "3.0 dB" },
        { 3.01f, 4, "3.0 dB" }, { 12.0f, 4, "12.0 dB" }, { 20.0f, 4, "12.0 dB" }, { -1.0f, 0, "0.0 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        Glue g;
        g.meter.setReduction (c.input);
        EXPECT_EQ (g.meter.getLitSegmentCount(), c.lit);
        if (c.readout != nullptr) // 0.25 sits exactly between two one-decimal texts
        {
            EXPECT_EQ (g.meter.getReadoutText(), c.readout);
        }

        const auto image = snapshot::render (g.meter);
        // Every case saves an artefact named by its input with two decimals.
        snapshot::saveArtefact (image, "glue_meter_" + juce::String (c.input, 2));

        for (int k = 0; k < 4; ++k)
        {
            SCOPED_TRACE (k);
            // Samples 20 units into each segment; e.g. k = 1 gives (int) 54.25 + 20 = 74.
            const int x = (int) segmentX (k) + 20;
            const auto body = image.getPixelAt (x, 24);
            const auto above = image.getPixelAt (x, 17);
            // The dark strip behind the segments is black at alpha 224 over transparent; a lit
            // segment's glow is layered on top of it.
            const auto strip = juce::Colours::transparentBlack.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 224));
            if (k < c.lit)
            {
                EXPECT_TRUE (snapshot::near (body, litBodyAt (k, x, 24), 4)) << snapshot::describe (body);
                // The glow reaches 2.8 units above the segment's well.
                EXPECT_TRUE (snapshot::near (above, strip.overlaidWith (segmentColour (k).withAlpha ((juce::uint8) 71)), 4))
                    << snapshot::describe (above);
            }
            else
            {
                // The dark body runs from 0xff17191a through 0xff0d0f10 to 0xff050606.
                EXPECT_EQ (body.getAlpha(), 255);
                // The upper bounds allow any point of the dark gradient, and only red is checked
                // against its lower end.
                EXPECT_LE (body.getRed(), 0x17);
                EXPECT_LE (body.getGreen(), 0x19);
                EXPECT_LE (body.getBlue(), 0x1a);
                EXPECT_GE (body.getRed(), 0x05);
                // An unlit segment adds no glow, so row 17 shows only the strip.
                EXPECT_TRUE (snapshot::near (above, strip, 2)) << snapshot::describe (above);
            }
        }
    }
}

TEST (GlueMeter, SegmentColoursRunFromAmberToRed)
{
    Glue g;
    g.meter.setReduction (5.0f);
    const auto image = snapshot::render (g.meter);
    const auto first = image.getPixelAt ((int) segmentX (0) + 20, 24);
    const auto last = image.getPixelAt ((int) segmentX (3) + 20, 24);
    // At 5 dB all four segments are lit, so the first is amber and the last is the red end.
    EXPECT_GT (first.getGreen(), last.getGreen() + 40); // amber has far more green than 0xffff5147
    EXPECT_GT (last.getRed(), last.getGreen() + 100);
    EXPECT_GT (last.getRed(), last.getBlue() + 100);
}

TEST (GlueMeter, RepaintsOnlyWhenTheStoredValueMoves)
{
    Glue g;
    auto& repaints = snapshot::RepaintCounter::attach (g.meter);
    g.meter.setReduction (0.0f);
    EXPECT_EQ (repaints.count, 0);
    g.meter.setReduction (2.0f);
    g.meter.setReduction (2.0f);
    EXPECT_EQ (repaints.count, 1);
    g.meter.setReduction (15.0f);
    g.meter.setReduction (20.0f); // both stored as 12
    EXPECT_EQ (repaints.count, 2);
    // The stored value is clamped to 12.
    EXPECT_FLOAT_EQ (g.meter.getReductionDb(), 12.0f);
}
