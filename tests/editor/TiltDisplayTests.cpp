#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/TarnwickTiltDisplay.h"
#include "support/SnapshotTools.h"

namespace
{
// The tilt display at the editor's size (78 x 24): the curve runs from x = 7.5 to 70.5 around
// the middle line y = 12; at +9 dB its left end lies at 14.2 and its right end at 7.
juce::Colour backgroundAt (int x, int y)
{
    return snapshot::linearGradientAt (juce::Colour (0xff0b111e), { 0.5f, 0.5f }, juce::Colour (0xff151e30), { 77.5f, 23.5f }, x, y);
}

juce::Colour glowAt (juce::Colour accent, int x, int y)
{
    return backgroundAt (x, y).overlaidWith (accent.withAlpha ((juce::uint8) 46));
}

juce::Image renderTilt (juce::Colour accent, float tilt)
{
    TarnwickTiltDisplay display (accent);
    display.setSize (78, 24);
    display.setTilt (tilt);
    return snapshot::render (display);
}

bool isBackground (const juce::Image& image, int x, int y) { return snapshot::near (image.getPixelAt (x, y), backgroundAt (x, y), 3); }
} // namespace

TEST (TiltDisplay, FlatCurveLiesOnTheMiddleLineWithItsGlowInTheAccent)
{
    for (auto accent : { Palette::green, Palette::teal })
    {
        SCOPED_TRACE (snapshot::describe (accent));
        const auto image = renderTilt (accent, 0.0f);
        snapshot::saveArtefact (image, "tilt_flat_" + accent.toDisplayString (false));

        // The glow (4 wide) covers rows 10 ... 13 alone at its edges; the line sits on y = 12.
        for (int x : { 12, 40, 66 })
        {
            EXPECT_TRUE (snapshot::near (image.getPixelAt (x, 10), glowAt (accent, x, 10), 4)) << snapshot::describe (image.getPixelAt (x, 10));
            EXPECT_TRUE (snapshot::near (image.getPixelAt (x, 13), glowAt (accent, x, 13), 4)) << snapshot::describe (image.getPixelAt (x, 13));
            EXPECT_TRUE (isBackground (image, x, 7));
            EXPECT_TRUE (isBackground (image, x, 16));
        }
        // Nothing left of the curve's start; the end dot sits at (70.5, 12).
        EXPECT_TRUE (isBackground (image, 5, 11));
        EXPECT_GT (image.getPixelAt (70, 11).getBrightness(), 0.6f);
        EXPECT_TRUE (isBackground (image, 70, 6));
    }
}

TEST (TiltDisplay, PositiveTiltRaisesTheRightEndAndLowersTheLeft)
{
    const auto image = renderTilt (Palette::green, 9.0f);
    snapshot::saveArtefact (image, "tilt_plus9");

    // Right end at y = 7: the white end dot covers (70, 6); the flat middle position is empty.
    EXPECT_GT (image.getPixelAt (70, 6).getBrightness(), 0.6f);
    EXPECT_TRUE (isBackground (image, 70, 16));
    // Left end at y = 14.2: its glow spans 12.2 ... 16.2, so row 15 is tinted and row 9 is not.
    EXPECT_TRUE (snapshot::near (image.getPixelAt (9, 15), glowAt (Palette::green, 9, 15), 4)) << snapshot::describe (image.getPixelAt (9, 15));
    EXPECT_TRUE (isBackground (image, 9, 9));
}

TEST (TiltDisplay, NegativeTiltMirrorsTheEnds)
{
    const auto image = renderTilt (Palette::teal, -9.0f);
    snapshot::saveArtefact (image, "tilt_minus9");

    // Right end at y = 17, left end at 9.8 (glow 7.8 ... 11.8).
    EXPECT_GT (image.getPixelAt (70, 16).getBrightness(), 0.6f);
    EXPECT_TRUE (isBackground (image, 70, 6));
    EXPECT_TRUE (snapshot::near (image.getPixelAt (9, 8), glowAt (Palette::teal, 9, 8), 4)) << snapshot::describe (image.getPixelAt (9, 8));
    EXPECT_TRUE (isBackground (image, 9, 15));
}

TEST (TiltDisplay, ValuesBeyondNineDbAreDrawnAsNine)
{
    TarnwickTiltDisplay display (Palette::green);
    display.setTilt (20.0f);
    EXPECT_FLOAT_EQ (display.getTiltDb(), 9.0f);
    display.setTilt (-50.0f);
    EXPECT_FLOAT_EQ (display.getTiltDb(), -9.0f);

    const auto beyond = renderTilt (Palette::green, 20.0f);
    const auto nine = renderTilt (Palette::green, 9.0f);
    EXPECT_TRUE (snapshot::differenceBounds (beyond, nine, 0).isEmpty());
    EXPECT_TRUE (snapshot::differenceBounds (renderTilt (Palette::green, -50.0f), renderTilt (Palette::green, -9.0f), 0).isEmpty());
    EXPECT_FALSE (snapshot::differenceBounds (nine, renderTilt (Palette::green, 4.5f), 0).isEmpty());
}

TEST (TiltDisplay, RepaintsOnlyWhenTheStoredValueMoves)
{
    TarnwickTiltDisplay display (Palette::teal);
    display.setSize (78, 24);
    EXPECT_EQ (display.getAccentColour(), Palette::teal);
    auto& repaints = snapshot::RepaintCounter::attach (display);

    display.setTilt (0.0f);
    EXPECT_EQ (repaints.count, 0);
    display.setTilt (-3.0f);
    display.setTilt (-3.0f);
    EXPECT_EQ (repaints.count, 1);
    display.setTilt (std::nextafter (-3.0f, 0.0f)); // within the float tolerance of the stored value
    EXPECT_EQ (repaints.count, 1);
    display.setTilt (-12.0f);
    display.setTilt (-9.0f);
    EXPECT_EQ (repaints.count, 2);
}
